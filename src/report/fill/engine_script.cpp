// The template script in the fill: its handlers at their moments (a band's OnBeforePrint,
// its objects', their OnAfterData as each object is filled, OnAfterPrint once the band is
// on the page), and the objects' properties it reads and sets.
//
// What the script sets is kept by object and property in the ScriptRun and applied to this
// pass's compiled objects; a property it never set reads as the template stores it. A
// text set by a handler of a band's own print lasts for that instance of the band: the text
// goes back to what it was before the band's handlers ran, as the band's objects would be
// filled again from their template; what the script sets at other moments stays.
#include <algorithm>
#include <cmath>
#include <tuple>

#include "report/fill/engine.h"
#include "report/pages/picture.h"
#include "util/U_String.h"

namespace ventor::report::fill {

using script::EngineValue;
using script::Event;
using script::ObjectId;
using script::Prop;
using ObjectKindOf = script::ReportObjects::Kind;

namespace {

// Texts with expressions a script may set in a run; more print as they stand.
constexpr size_t kMaxScriptTexts = 1024;

Color colorOf(const Value& v, const Locale& loc) {
  return Color{static_cast<int32_t>(static_cast<uint32_t>(toInt64(v, loc)))};
}
int64_t colorValue(Color c) { return static_cast<int64_t>(static_cast<uint32_t>(c.value)); }

Paint colorPaint(Color c) {
  Paint p;
  p.color = toArgb(c);
  return p;
}

// The template format's VAlign ordinals: vaTop, vaBottom, vaCenter.
VAlign vAlignOf(int64_t ordinal) { return ordinal == 1 ? VAlign::Bottom : ordinal == 2 ? VAlign::Center : VAlign::Top; }
int64_t vAlignOrdinal(VAlign a) { return a == VAlign::Bottom ? 1 : a == VAlign::Center ? 2 : 0; }

bool textual(ObjectKind k) { return k == ObjectKind::Memo || k == ObjectKind::SysMemo || k == ObjectKind::Rich; }
bool barcode(ObjectKind k) { return k == ObjectKind::Barcode || k == ObjectKind::Barcode2D; }

// Whether an object of the kind has the property (to read; `toSet` also to set).
bool viewHas(ObjectKind k, Prop p, bool toSet) {
  switch (p) {
    case Prop::Name: return !toSet;
    case Prop::Visible:
    case Prop::Printable:
    case Prop::Left:
    case Prop::Top:
    case Prop::Width:
    case Prop::Height:
    case Prop::Color:
    case Prop::FrameTyp:
    case Prop::FrameColor:
    case Prop::FrameWidth: return true;
    case Prop::Text: return textual(k) || barcode(k);
    case Prop::LineCount: return !toSet && textual(k);
    case Prop::FontColor:
    case Prop::FontStyle:
    case Prop::FontSize:
    case Prop::FontName: return textual(k) || barcode(k);
    case Prop::HAlign:
    case Prop::VAlign: return k == ObjectKind::Memo || k == ObjectKind::SysMemo;
    case Prop::FileLink: return k == ObjectKind::Picture;
  }
  return false;
}

bool bandHas(Prop p, bool toSet) {
  switch (p) {
    case Prop::Name:
    case Prop::Left:
    case Prop::Top:
    case Prop::Width: return !toSet;
    case Prop::Visible:
    case Prop::Height:
    case Prop::Color: return true;
    default: return false;
  }
}

CompiledText literalText(const std::string& text) {
  CompiledText out;
  if (!text.empty()) out.parts.push_back({text, -1, std::nullopt, 0});
  return out;
}

int64_t lineCount(const std::string& text) {
  if (text.empty()) return 0;
  int64_t lines = 1;
  for (size_t i = 0; i < text.size(); ++i)
    if (text[i] == '\n' && i + 1 < text.size()) ++lines;
  return lines;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Compiling

void Engine::compileScript() {
  script::Script& s = script_->script;
  const script::ReportObjects& objects = s.objects();
  targets_.assign(objects.size(), {});
  handled_.assign(objects.size(), 0);
  for (size_t i = 0; i < objects.size(); ++i)
    for (int e = 0; e < script::kEventCount; ++e)
      if (s.hasHandler(static_cast<ObjectId>(i), static_cast<Event>(e))) handled_[i] |= static_cast<uint8_t>(1u << e);
  auto handles = [&](ObjectId id) { return handled_[static_cast<size_t>(id)] != 0; };
  for (size_t i = 0; i < objects.size(); ++i) {
    const ObjectId id = static_cast<ObjectId>(i);
    const script::ReportObjects::Entry& e = objects.at(id);
    CPage& cp = *pages_[static_cast<size_t>(e.page)];
    ScriptTarget& t = targets_[i];
    t.page = &cp;
    if (e.kind == ObjectKindOf::Band) {
      t.band = &cp.bands[static_cast<size_t>(e.band)];
      if (handles(id)) t.band->scriptObject = id;
    } else if (e.kind == ObjectKindOf::View) {
      t.owner = e.band >= 0 ? &cp.bands[static_cast<size_t>(e.band)] : nullptr;
      t.view = t.owner ? &t.owner->objects[static_cast<size_t>(e.index)] : &cp.objects[static_cast<size_t>(e.index)];
      t.embedded = t.view->embedded;
      t.embeddedWidth = t.view->embeddedWidth;
      t.embeddedHeight = t.view->embeddedHeight;
      if (s.hasHandler(id, Event::AfterData)) t.view->scriptAfterData = id;
      if (e.band >= 0 && handles(id)) cp.bands[static_cast<size_t>(e.band)].scriptObject = objects.bandId(e.page, e.band);
    }
  }
  // What the script changed in the pass before this one.
  for (size_t id = 0; id < targets_.size(); ++id)
    if (!script_->changes[id].empty() || script_->pictures.count(static_cast<ObjectId>(id)))
      applyScript(static_cast<ObjectId>(id));
}

// ---------------------------------------------------------------------------------------------
// Handlers at their moments

void Engine::scriptFire(ObjectId id, Event event) {
  if (handled_[static_cast<size_t>(id)] & (1u << static_cast<unsigned>(event))) script_->script.fire(id, event);
}

void Engine::scriptBefore(CompiledBand& cb) {
  if (!script_ || cb.scriptObject < 0 || cb.scriptCycle || !script_->script.running()) return;
  cb.scriptCycle = true;
  const ObjectId id = cb.scriptObject;
  cycles_.push_back({&cb, {}});
  band_ = &cb.band->name;
  scriptFire(id, Event::BeforePrint);
  for (size_t i = 0; i < cb.objects.size(); ++i) scriptFire(id + 1 + static_cast<ObjectId>(i), Event::BeforePrint);
}

void Engine::scriptAfter(CompiledBand& cb, bool printed) {
  if (!cb.scriptCycle) return;
  cb.scriptCycle = false;
  script::Script& s = script_->script;
  const ObjectId id = cb.scriptObject;
  if (printed) {
    const CompiledBand* saved = printedBand_;
    printedBand_ = &cb;
    scriptFire(id, Event::AfterPrint);
    for (size_t i = 0; i < cb.objects.size(); ++i) scriptFire(id + 1 + static_cast<ObjectId>(i), Event::AfterPrint);
    printedBand_ = saved;
  }
  for (size_t k = cycles_.size(); k-- > 0;) {
    if (cycles_[k].band != &cb) continue;
    if (s.running()) {
      for (auto& [view, text] : cycles_[k].texts) {
        const Prop prop = targets_[static_cast<size_t>(view)].view->view->picture() ? Prop::FileLink : Prop::Text;
        const Value* now = scriptChange(view, prop);
        if (now ? text && *now == *text : !text) continue;
        if (text) script_->setChange(view, prop, *text);
        else script_->dropChange(view, prop);
        applyScript(view, prop);
      }
    }
    cycles_.erase(cycles_.begin() + static_cast<std::ptrdiff_t>(k));
    break;
  }
}

// Objects placed on a page have no band: their handlers run around their own layout.
void Engine::scriptBeforeObjects(std::vector<CompiledView>& objects) {
  if (!script_ || objects.empty()) return;
  const ObjectId first = script_->script.objects().viewId(static_cast<int>(out_.cp->page - t_.pages.data()), -1, 0);
  for (size_t i = 0; i < objects.size(); ++i) scriptFire(first + static_cast<ObjectId>(i), Event::BeforePrint);
}

void Engine::scriptAfterObjects(std::vector<CompiledView>& objects) {
  if (!script_ || objects.empty()) return;
  const ObjectId first = script_->script.objects().viewId(static_cast<int>(out_.cp->page - t_.pages.data()), -1, 0);
  for (size_t i = 0; i < objects.size(); ++i) scriptFire(first + static_cast<ObjectId>(i), Event::AfterPrint);
}

void Engine::firePage(const CPage& cp, Event event) {
  if (!script_) return;
  band_ = nullptr;
  scriptFire(script_->script.objects().pageId(static_cast<int>(cp.page - t_.pages.data())), event);
}

void Engine::afterData(CompiledView& c) {
  if (!script_ || c.scriptAfterData < 0) return;
  CompiledView* saved = afterDataOf_;
  afterDataOf_ = &c;
  scriptFire(c.scriptAfterData, Event::AfterData);
  afterDataOf_ = saved;
  if (!c.visible || !c.printable) c.inst.visible = false;
}

std::optional<Value> Engine::callFunction(int id, const FunctionSymbol& symbol, std::span<const Value> args) {
  (void)id;
  if (!script_) return std::nullopt;
  ++scriptCalls_;
  struct Leave {
    int& calls;
    ~Leave() { --calls; }
  } leave{scriptCalls_};
  return script_->script.callFunction(symbol.name, args);
}

// ---------------------------------------------------------------------------------------------
// Properties

const ScriptText* Engine::scriptText(ObjectId id, const std::string& source) {
  const CompiledView& c = *targets_[static_cast<size_t>(id)].view;
  const MemoProps* m = c.view->memo();
  std::string open = "[", close = "]";
  bool expressions = c.kind != ObjectKind::Rich;
  if (m) {
    std::tie(open, close) = m->delimiters();
    expressions = m->allowExpressions;
  }
  // While the script runs for an expression of the report, nothing is compiled: the text
  // then prints as it stands.
  if (expressions && !open.empty() && source.find(open) != std::string::npos && scriptCalls_ == 0) {
    const std::string key = open + '\x1f' + close + '\x1f' + source;
    if (const auto it = script_->texts.find(key); it != script_->texts.end()) return &it->second;
    if (script_->texts.size() < kMaxScriptTexts) {
      ScriptText text{source, ex_.program.compileText(source, open, close, true, {"", c.view->name, ""})};
      bool valid = true;
      for (const TextPart& part : text.text.parts)
        if (part.expression >= 0 && !ex_.program.valid(part.expression)) valid = false;
      // A text that is no valid expression prints as the script set it.
      if (!valid) text.text = literalText(source);
      return &script_->texts.emplace(key, std::move(text)).first->second;
    }
    warn("Skript šablony nastavuje příliš mnoho různých textů s výrazy; další se tisknou, jak jsou.");
  }
  // A plain text: one per object, replaced by the next.
  ScriptText& literal = targets_[static_cast<size_t>(id)].literal;
  literal.source = source;
  literal.text = literalText(source);
  return &literal;
}

void Engine::applyScript(ObjectId id, std::optional<Prop> changed) {
  ScriptTarget& t = targets_[static_cast<size_t>(id)];
  const Locale& loc = locale();
  auto is = [&](std::initializer_list<Prop> props) {
    if (!changed) return true;
    for (Prop p : props)
      if (*changed == p) return true;
    return false;
  };
  auto val = [&](Prop p) { return scriptChange(id, p); };
  if (t.band) {
    CompiledBand& cb = *t.band;
    const Band& b = *cb.band;
    if (is({Prop::Visible})) cb.visible = val(Prop::Visible) ? isTrue(*val(Prop::Visible), loc) : b.visible;
    if (is({Prop::Height})) cb.height = val(Prop::Height) ? toDouble(*val(Prop::Height), loc) : b.height;
    if (is({Prop::Color})) cb.paint = val(Prop::Color) ? colorPaint(colorOf(*val(Prop::Color), loc)) : paintOf(b.fill);
    return;
  }
  if (!t.view) return;
  CompiledView& c = *t.view;
  const View& v = *c.view;
  auto number = [&](Prop p, double stored) { return val(p) ? toDouble(*val(p), loc) : stored; };
  if (is({Prop::Visible})) c.visible = val(Prop::Visible) ? isTrue(*val(Prop::Visible), loc) : v.visible;
  if (is({Prop::Printable})) c.printable = val(Prop::Printable) ? isTrue(*val(Prop::Printable), loc) : v.printable;
  if (is({Prop::Left})) c.left = number(Prop::Left, v.left);
  if (is({Prop::Top})) c.top = number(Prop::Top, v.top);
  if (is({Prop::Width})) c.width = number(Prop::Width, v.width);
  if (is({Prop::Height})) c.height = number(Prop::Height, v.height);
  if (is({Prop::Color})) c.paint = val(Prop::Color) ? colorPaint(colorOf(*val(Prop::Color), loc)) : paintOf(v.fill);
  if (is({Prop::FontColor, Prop::FontStyle, Prop::FontSize, Prop::FontName}) && (textual(c.kind) || barcode(c.kind))) {
    Font font = v.font;
    if (auto x = val(Prop::FontColor)) font.color = colorOf(*x, loc);
    if (auto x = val(Prop::FontStyle)) font.style = static_cast<uint8_t>(toInt64(*x, loc) & 0x0F);
    if (auto x = val(Prop::FontSize)) font.height = -static_cast<int>(std::lround(std::clamp(toDouble(*x, loc), 1.0, 1000.0) * 96.0 / 72.0));
    if (auto x = val(Prop::FontName)) font.name = defaultText(*x, loc);
    // Handlers often switch between a few fonts record by record: those are resolved once.
    auto known = std::find_if(t.fonts.begin(), t.fonts.end(), [&](const auto& f) { return f.first == font; });
    if (known == t.fonts.end()) {
      if (t.fonts.size() >= 4) t.fonts.erase(t.fonts.begin());
      t.fonts.emplace_back(font, textFont(font));
      known = t.fonts.end() - 1;
    }
    const TextFont tf = known->second;
    if (barcode(c.kind)) c.barcodeOptions.font = tf;
    else c.format.font = tf;
  }
  if (is({Prop::FrameTyp, Prop::FrameColor, Prop::FrameWidth})) {
    Frame frame = v.frame;
    if (auto x = val(Prop::FrameTyp)) frame.sides = static_cast<uint8_t>(toInt64(*x, loc) & kFrameAll);
    if (auto x = val(Prop::FrameColor)) frame.color = colorOf(*x, loc);
    if (auto x = val(Prop::FrameWidth)) frame.width = std::clamp(toDouble(*x, loc), 0.0, 100.0);
    c.frame = frameStyle(frame);
  }
  if (const MemoProps* m = v.memo(); m && is({Prop::HAlign, Prop::VAlign})) {
    c.format.hAlign = val(Prop::HAlign) ? static_cast<HAlign>(std::clamp<int64_t>(toInt64(*val(Prop::HAlign), loc), 0, 3)) : m->hAlign;
    c.format.vAlign = val(Prop::VAlign) ? vAlignOf(toInt64(*val(Prop::VAlign), loc)) : m->vAlign;
  }
  if (is({Prop::Text, Prop::FileLink})) {
    const auto text = val(v.picture() ? Prop::FileLink : Prop::Text);
    c.scriptText = text ? scriptText(id, defaultText(*text, loc)) : nullptr;
  }
  if (!changed && c.kind == ObjectKind::Picture) {
    const auto loaded = script_->pictures.find(id);
    const bool has = loaded != script_->pictures.end();
    c.embedded = has ? loaded->second.id : t.embedded;
    c.embeddedWidth = has ? loaded->second.width : t.embeddedWidth;
    c.embeddedHeight = has ? loaded->second.height : t.embeddedHeight;
  }
}

// ---------------------------------------------------------------------------------------------
// script::Host

Value Engine::get(ObjectId id, Prop prop) {
  if (id == script::kReportObject) {
    if (prop == Prop::Name) return std::string("Report");
    throw script::ScriptFault("sestava nemá vlastnost " + std::string(script::nameOf(prop)));
  }
  const script::ReportObjects::Entry& e = script_->script.objects().at(id);
  const ScriptTarget& t = targets_[static_cast<size_t>(id)];
  auto lacks = [&] {
    return script::ScriptFault("objekt " + std::string(e.name) + " nemá vlastnost " + std::string(script::nameOf(prop)));
  };
  if (prop == Prop::Name) return std::string(e.name);
  if (e.kind == ObjectKindOf::Page) {
    if (prop == Prop::Visible) return t.page->page->visible;
    throw lacks();
  }
  if (e.kind == ObjectKindOf::Band) {
    if (!bandHas(prop, false)) throw lacks();
    if (const Value* v = scriptChange(id, prop)) return *v;
    const Band& b = *t.band->band;
    switch (prop) {
      case Prop::Visible: return b.visible;
      case Prop::Left: return b.left;
      case Prop::Top: return b.top;
      case Prop::Width: return b.width;
      case Prop::Height: return b.height;
      case Prop::Color: return colorValue(b.fill.backColor);
      default: throw lacks();
    }
  }
  const CompiledView& c = *t.view;
  const View& v = *c.view;
  if (!viewHas(c.kind, prop, false)) throw lacks();
  // The text as filled: in the object's own OnAfterData, and once its band is printed.
  const bool filled = afterDataOf_ == &c || (printedBand_ && e.band >= 0 &&
                                             printedBand_ == &t.page->bands[static_cast<size_t>(e.band)]);
  if (prop == Prop::Text && filled) return c.inst.text;
  std::string text;
  if (prop == Prop::Text || prop == Prop::LineCount) {
    if (const Value* x = scriptChange(id, Prop::Text)) text = defaultText(*x, locale());
    else if (const MemoProps* m = v.memo()) text = m->text;
    else if (const BarcodeProps* b = v.barcode()) text = b->text;
    else text = c.literal;
    if (prop == Prop::Text) return text;
    return lineCount(text);
  }
  if (const Value* x = scriptChange(id, prop)) return *x;
  switch (prop) {
    case Prop::Visible: return v.visible;
    case Prop::Printable: return v.printable;
    case Prop::Left: return v.left;
    case Prop::Top: return v.top;
    case Prop::Width: return v.width;
    case Prop::Height: return v.height;
    case Prop::Color: return colorValue(v.fill.backColor);
    case Prop::FontColor: return colorValue(v.font.color);
    case Prop::FontStyle: return int64_t{v.font.style};
    case Prop::FontSize: return static_cast<int64_t>(std::lround(v.font.pointSize()));
    case Prop::FontName: return v.font.name;
    case Prop::FrameTyp: return int64_t{v.frame.sides};
    case Prop::FrameColor: return colorValue(v.frame.color);
    case Prop::FrameWidth: return v.frame.width;
    case Prop::HAlign: return static_cast<int64_t>(v.memo()->hAlign);
    case Prop::VAlign: return vAlignOrdinal(v.memo()->vAlign);
    case Prop::FileLink: return v.picture()->fileLink;
    default: throw lacks();
  }
}

void Engine::set(ObjectId id, Prop prop, const Value& value) {
  if (id == script::kReportObject) throw script::ScriptFault("vlastnosti sestavy nelze nastavit");
  const script::ReportObjects::Entry& e = script_->script.objects().at(id);
  const ScriptTarget& t = targets_[static_cast<size_t>(id)];
  const bool has = e.kind == ObjectKindOf::Band ? bandHas(prop, true)
                   : e.kind == ObjectKindOf::View ? viewHas(t.view->kind, prop, true)
                                                  : false;
  if (!has) {
    const bool exists = e.kind == ObjectKindOf::Band ? bandHas(prop, false)
                        : e.kind == ObjectKindOf::View ? viewHas(t.view->kind, prop, false)
                                                       : prop == Prop::Visible;
    throw script::ScriptFault(exists ? "vlastnost " + std::string(script::nameOf(prop)) + " objektu " +
                                           std::string(e.name) + " nelze nastavit"
                                     : "objekt " + std::string(e.name) + " nemá vlastnost " +
                                           std::string(script::nameOf(prop)));
  }
  const Locale& loc = locale();
  Value stored;
  switch (prop) {
    case Prop::Visible:
    case Prop::Printable: stored = isTrue(value, loc); break;
    case Prop::Left:
    case Prop::Top:
    case Prop::Width:
    case Prop::Height:
    case Prop::FontSize:
    case Prop::FrameWidth: stored = toDouble(value, loc); break;
    case Prop::Text:
    case Prop::FontName:
    case Prop::FileLink: stored = defaultText(value, loc); break;
    default: stored = toInt64(value, loc); break;
  }
  if (const Value* now = scriptChange(id, prop); now && *now == stored) return;
  // A text set while its band's handlers run lasts for this instance of the band.
  if ((prop == Prop::Text || prop == Prop::FileLink) && t.owner && t.owner->scriptCycle) {
    for (size_t k = cycles_.size(); k-- > 0;) {
      if (cycles_[k].band != t.owner) continue;
      auto& saved = cycles_[k].texts;
      if (std::none_of(saved.begin(), saved.end(), [&](const auto& s) { return s.first == id; })) {
        const Value* was = scriptChange(id, prop);
        saved.emplace_back(id, was ? std::optional<Value>(*was) : std::nullopt);
      }
      break;
    }
  }
  script_->setChange(id, prop, std::move(stored));
  applyScript(id, prop);
  // Set in the object's own OnAfterData: it shows at once.
  if (t.view && afterDataOf_ == t.view && prop == Prop::Text && t.view->scriptText)
    render(t.view->scriptText->text, t.view->view->memo(), t.view->inst.text, nullptr);
}

void Engine::call(ObjectId id, script::Method method, std::span<const Value> args) {
  const script::ReportObjects::Entry& e = script_->script.objects().at(id);
  const ScriptTarget& t = targets_[static_cast<size_t>(id)];
  switch (method) {
    case script::Method::LinesAdd: {
      if (!t.view || !textual(t.view->kind)) break;
      std::string text = defaultText(get(id, Prop::Text), locale());
      if (!text.empty()) text += "\r\n";
      set(id, Prop::Text, text + defaultText(args[0], locale()));
      return;
    }
    case script::Method::LinesClear:
      if (!t.view || !textual(t.view->kind)) break;
      set(id, Prop::Text, std::string());
      return;
    case script::Method::LoadFromFile: {
      if (!t.view || t.view->kind != ObjectKind::Picture) break;
      // As picture links are read: only inside the picture folder.
      const std::string bytes = pictureFile(defaultText(args[0], locale()));
      const std::string_view image = findImage(bytes);
      if (image.empty()) return;
      ScriptRun::Loaded loaded;
      loaded.id = pictures().add(std::string(image));
      if (auto pic = pictures().get(loaded.id)) {
        loaded.width = pic->width;
        loaded.height = pic->height;
      }
      script_->pictures[id] = loaded;
      applyScript(id);
      return;
    }
  }
  throw script::ScriptFault("objekt " + std::string(e.name) + " takovou metodu nemá");
}

Value Engine::engine(EngineValue what) {
  switch (what) {
    case EngineValue::PageNo: return int64_t{paginator_.pageNo()};
    case EngineValue::TotalPages: {
      const Value v = systemVariable(SystemVariable::TotalPages);
      return std::holds_alternative<int64_t>(v) ? v : Value(int64_t{0});
    }
    case EngineValue::CurLine: return systemVariable(SystemVariable::Line);
    case EngineValue::CurLineThrough: return systemVariable(SystemVariable::LineMacro);
    case EngineValue::CurColumn: return int64_t{out_.column + 1};
    case EngineValue::CurX: return out_.cp ? columnX() : 0.0;
    case EngineValue::CurY: return out_.y;
    case EngineValue::FreeSpace: return out_.page && out_.limit < kEndless ? std::max(0.0, out_.limit - out_.y) : 0.0;
    case EngineValue::PageWidth: return out_.cp ? out_.cp->width : 0.0;
    case EngineValue::PageHeight: return out_.cp ? out_.cp->height : 0.0;
    case EngineValue::FinalPass: return script_->finalPass;
    case EngineValue::DoublePass: return script_->doublePass;
    case EngineValue::StartDate: return systemVariable(SystemVariable::Date);
    case EngineValue::StartTime: return systemVariable(SystemVariable::Time);
    case EngineValue::SecondScriptCall: return false;
  }
  return {};
}

void Engine::showBand(ObjectId id) {
  const script::ReportObjects::Entry& e = script_->script.objects().at(id);
  if (e.kind != ObjectKindOf::Band) throw script::ScriptFault("Engine.ShowBand: " + std::string(e.name) + " není pás");
  if (!out_.cp || !out_.page || targets_[static_cast<size_t>(id)].page != out_.cp)
    throw script::ScriptFault("Engine.ShowBand: pás " + std::string(e.name) + " není na stránce, která se právě tiskne");
  CompiledBand& cb = *targets_[static_cast<size_t>(id)].band;
  if (starting_ || cb.scriptCycle)
    throw script::ScriptFault("Engine.ShowBand: pás " + std::string(e.name) + " nyní tisknout nelze");
  const std::string* saved = band_;
  emit(e.band);
  band_ = saved;
}

void Engine::newPage() {
  if (!out_.paged || !out_.page || starting_) throw script::ScriptFault("Engine.NewPage nyní stránku zalomit nemůže");
  newPage(nullptr, totals_.seq());
}

Value Engine::senderValue() { return afterDataOf_ ? afterDataOf_->inst.self : Value(); }

// The script has stopped: everything it changed goes back to what the template stores.
void Engine::scriptStopped() {
  std::vector<ObjectId> changed;
  for (size_t id = 0; id < script_->changes.size(); ++id)
    if (!script_->changes[id].empty() || script_->pictures.count(static_cast<ObjectId>(id))) {
      changed.push_back(static_cast<ObjectId>(id));
      script_->changes[id].clear();
    }
  script_->pictures.clear();
  for (ObjectId id : changed) applyScript(id);
}

}  // namespace ventor::report::fill

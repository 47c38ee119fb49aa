// ventorctl inspect: loads a package without showing or exporting it and prints what the
// print manager made of it as one JSON document. Package authors rely on its shape; keep it
// stable.
#include <cinttypes>
#include <cstdio>
#include <variant>

#include "cli/commands.h"
#include "cli/console.h"
#include "cli/json_writer.h"
#include "db/table_file.h"
#include "package/CreateFF.h"
#include "package/globals.h"
#include "resources/presenter.h"
#include "util/U_String.h"
#include "util/cp1250.h"
#include "util/datetime.h"
#include "util/text_file.h"

namespace ventor::cli {

namespace {

// Keeps the text of the message a load shows instead of showing it.
class MessageCatcher : public resources::MessagePresenter {
 public:
  MessageCatcher() : previous_(resources::SetMessagePresenter(this)) {}
  ~MessageCatcher() override { resources::SetMessagePresenter(previous_); }
  MessageCatcher(const MessageCatcher&) = delete;
  MessageCatcher& operator=(const MessageCatcher&) = delete;
  int ShowBox(const std::string&, const std::string& text, unsigned) override {
    if (text_.empty()) text_ = text;
    return resources::IDCANCEL;
  }
  const std::string& text() const { return text_; }

 private:
  resources::MessagePresenter* previous_;
  std::string text_;
};

std::string TypeName(db::FieldType type) {
  for (const package::FieldTypeName& t : package::kFieldTypeNames)
    if (t.number == static_cast<int>(type)) return t.name;
  return std::to_string(static_cast<int>(type));
}

// Exact decimal text of a currency value (four decimals, trailing zeros dropped).
std::string CurrencyText(int64_t scaled) {
  const bool negative = scaled < 0;
  const uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(scaled) : static_cast<uint64_t>(scaled);
  std::string text = std::to_string(magnitude / 10000);
  uint64_t fraction = magnitude % 10000;
  if (fraction != 0) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%04" PRIu64, fraction);
    std::string digits = buf;
    while (digits.back() == '0') digits.pop_back();
    text += "." + digits;
  }
  return negative ? "-" + text : text;
}

std::string DateText(int32_t days) {
  const util::CivilDate d = util::DecodeDate(days);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", d.year, d.month, d.day);
  return buf;
}

std::string TimeText(int64_t ms) {
  const int64_t s = ms / 1000;
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", static_cast<int>(s / 3600), static_cast<int>(s / 60 % 60),
                static_cast<int>(s % 60));
  return buf;
}

void WriteValue(JsonWriter& json, const report::Value& value) {
  std::visit(
      [&](const auto& v) {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, std::monostate>) json.null();
        else if constexpr (std::is_same_v<T, bool>) json.boolean(v);
        else if constexpr (std::is_same_v<T, int64_t>) json.integer(v);
        else if constexpr (std::is_same_v<T, double>) json.number(v);
        else if constexpr (std::is_same_v<T, report::Currency>) json.numberText(CurrencyText(v.scaled));
        else if constexpr (std::is_same_v<T, report::Date>) json.string(DateText(v.days));
        else if constexpr (std::is_same_v<T, report::Time>) json.string(TimeText(v.ms));
        else if constexpr (std::is_same_v<T, report::DateTime>) {
          int64_t days = v.ms / util::kMsPerDay, ms = v.ms % util::kMsPerDay;
          if (ms < 0) {
            --days;
            ms += util::kMsPerDay;
          }
          json.string(DateText(static_cast<int32_t>(days)) + "T" + TimeText(ms));
        } else if constexpr (std::is_same_v<T, std::string>) json.string(v);
        else if constexpr (std::is_same_v<T, report::Bytes>) {
          json.beginObject();
          json.key("bytes");
          json.integer(static_cast<int64_t>(v.data.size()));
          json.endObject();
        }
      },
      value);
}

// The pool slot of a created table: the triple whose table object opens its table file.
int SlotOf(package::TdmFF& pool, const db::Table& table) {
  for (int n = 1; n <= package::TdmFF::kPoolSize; ++n)
    if (!pool.ffTable(n).tableName().empty() &&
        util::SameTextAscii(db::TableBaseName(pool.ffTable(n).tableName()), table.tableName()))
      return n;
  return 0;
}

void WriteTable(JsonWriter& json, package::TdmFF& pool, package::TSelTable& t) {
  json.beginObject();
  json.key("name");
  json.string(util::Cp1250ToUtf8(t.name));
  json.key("slot");
  if (const int slot = SlotOf(pool, *t.table)) json.integer(slot);
  else json.null();
  db::Table& table = *t.table;
  try {
    table.open();
  } catch (const std::exception& e) {
    // A table that was created but cannot be read back: its entry says why.
    json.key("error");
    json.string(e.what());
    json.endObject();
    return;
  }
  const db::Dictionary& dict = table.dictionary();
  json.key("columns");
  json.beginArray();
  for (const db::FieldDesc& f : dict.fields()) {
    json.beginObject();
    json.key("name");
    json.string(f.name);
    json.key("type");
    json.string(TypeName(f.type));
    json.key("units");
    json.integer(f.units);
    json.key("decimals");
    json.integer(f.decimals);
    json.key("required");
    json.boolean(f.required);
    json.key("description");
    json.string(f.description);
    json.endObject();
  }
  json.endArray();
  json.key("indexes");
  json.beginArray();
  for (const db::IndexDesc& ix : dict.indexes()) {
    json.beginObject();
    json.key("name");
    json.string(ix.name);
    json.key("unique");
    json.boolean(ix.unique);
    json.key("ascending");
    json.boolean(ix.ascending);
    json.key("caseSensitive");
    json.boolean(!ix.caseInsensitive);
    json.key("columns");
    json.beginArray();
    for (int f : ix.fields) json.string(dict.fields().at(static_cast<size_t>(f)).name);
    json.endArray();
    json.endObject();
  }
  json.endArray();
  json.key("rows");
  json.beginArray();
  for (table.first(); !table.eof(); table.next()) {
    json.beginObject();
    for (size_t f = 0; f < dict.fields().size(); ++f) {
      json.key(dict.fields()[f].name);
      WriteValue(json, table.value(static_cast<int>(f)));
    }
    json.endObject();
  }
  json.endArray();
  table.close();
  json.endObject();
}

const char* ResultName(package::LoadOutcome::Result r) {
  using R = package::LoadOutcome::Result;
  switch (r) {
    case R::Ok: return "ok";
    case R::NoFile: return "NoFile";
    case R::NoFr3: return "NoFr3";
    case R::NoStructure: return "NoStructure";
    case R::Error: return "error";
    case R::DataErrors: return "DataErrors";
    case R::Cancelled: return "cancelled";
  }
  return "error";
}

}  // namespace

int RunInspect(Program& program, const Options& options) {
  if (options.positional.size() != 1) {
    std::fprintf(stderr, "ventorctl: inspect potřebuje právě jeden balíček.\n\n%s", UsageText());
    return kExitUsage;
  }
  resources::NoProgress quiet;
  resources::ProgressPresenter* previousProgress = resources::SetProgressPresenter(&quiet);
  const std::string path = ResolvePackagePath(options.positional[0]);
  const std::string fileName = util::ExtractFileName(path);

  package::LoadOutcome out;
  std::string message;
  {
    MessageCatcher catcher;
    out = package::LoadPackageOutcome(program.ctx, util::ExtractFilePath(path), fileName, package::kLoadOnly);
    message = out.result == package::LoadOutcome::Result::Error ? out.error : catcher.text();
  }

  JsonWriter json;
  json.beginObject();
  json.key("package");
  json.string(fileName);
  json.key("result");
  json.string(ResultName(out.result));
  json.key("message");
  if (message.empty()) json.null();
  else json.string(message);
  json.key("tables");
  json.beginArray();
  const bool loaded = out.result != package::LoadOutcome::Result::NoFile;
  if (loaded) {
    for (package::TSelTable& t : package::Globals().selTables) WriteTable(json, program.pool, t);
  }
  json.endArray();
  json.key("links");
  json.beginArray();
  for (const package::PackageLink& l : out.links) {
    json.beginObject();
    json.key("master");
    json.string(util::Cp1250ToUtf8(l.master));
    json.key("detail");
    json.string(util::Cp1250ToUtf8(l.detail));
    json.key("indexFields");
    json.string(util::Cp1250ToUtf8(l.indexFieldNames));
    json.key("masterFields");
    json.string(util::Cp1250ToUtf8(l.masterFields));
    json.endObject();
  }
  json.endArray();
  json.key("loadErrors");
  json.beginArray();
  if (out.result == package::LoadOutcome::Result::Ok)
    for (const std::string& line : package::Globals().LoadErrors) json.string(util::Cp1250ToUtf8(line));
  json.endArray();
  json.key("template");
  if (out.templateFile.empty()) {
    json.null();
  } else {
    json.beginObject();
    json.key("file");
    json.string(out.templateFile);
    json.key("lines");
    json.integer(static_cast<int64_t>(out.templateLines));
    json.endObject();
  }
  json.endObject();
  std::fputs(json.str().c_str(), stdout);
  resources::SetProgressPresenter(previousProgress);
  return out.result == package::LoadOutcome::Result::Ok ? kExitOk : kExitFailed;
}

}  // namespace ventor::cli

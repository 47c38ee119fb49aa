#include "authoring/Form_data.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <array>

#include "authoring/author_commands.h"
#include "controls/Z_ColBtn.h"
#include "controls/Z_Edit.h"
#include "resources/presenter.h"
#include "util/U_Win.h"
#include "util/cp1250.h"
#include "util/text_file.h"

namespace ventor::authoring {

namespace {

constexpr const char* kCaption = "Tiskový manažer Ventor";

void Warn(const std::string& text) {
  resources::CurrentMessagePresenter().ShowBox(kCaption, text, resources::MB_ICONWARNING);
}

QString Q(const std::string& cp1250) { return QString::fromStdString(util::Cp1250ToUtf8(cp1250)); }

QLabel* BoldLabel(const char* name, const QString& text) {
  auto* l = new QLabel(text);
  l->setObjectName(QString::fromLatin1(name));
  QFont f = l->font();
  f.setBold(true);
  l->setFont(f);
  return l;
}

// The edits with the field each one holds, in the window's order.
std::array<std::pair<controls::TZLabeledEdit*, std::string DefinitionEdit::*>, 8> Fields(const TFormData& f) {
  return {{{f.leDesc, &DefinitionEdit::description},
           {f.leNote, &DefinitionEdit::note},
           {f.leTable, &DefinitionEdit::tableNames},
           {f.leMaster, &DefinitionEdit::master},
           {f.leFR3, &DefinitionEdit::fr3},
           {f.leSaveName, &DefinitionEdit::saveName},
           {f.leSaveFile, &DefinitionEdit::saveFile},
           {f.leSavePath, &DefinitionEdit::savePath}}};
}

}  // namespace

TFormData::TFormData(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("FormData"));
  setMinimumSize(416, 312);
  LabelDesc = BoldLabel("LabelDesc", QString());
  LabelEx = BoldLabel("LabelEx", QStringLiteral("Exclusive offer"));

  auto* edits = new QWidget;
  auto* column = new QVBoxLayout(edits);
  column->setSpacing(4);
  struct Spec {
    controls::TZLabeledEdit** edit;
    const char* name;
    const char* label;
    int maxLength;
  };
  const Spec specs[] = {
      {&leDesc, "leDesc", "Description", 90},     {&leNote, "leNote", "Note", 60},
      {&leTable, "leTable", "Table name", 60},    {&leMaster, "leMaster", "Master", 60},
      {&leFR3, "leFR3", "Name FR3", 60},          {&leSaveName, "leSaveName", "Save name", 60},
      {&leSaveFile, "leSaveFile", "Save file", 60}, {&leSavePath, "leSavePath", "Save path", 60},
  };
  int labelWidth = 0;
  for (const Spec& s : specs) {
    auto* e = new controls::TZLabeledEdit(edits);
    e->setObjectName(QString::fromLatin1(s.name));
    e->editLabel()->setText(QString::fromLatin1(s.label));
    e->setLabelPosition(controls::TLabelPosition::lpLeft);
    e->setMaxLength(s.maxLength);
    e->setOnError([](const QString& message) { Warn(message.toStdString()); });
    labelWidth = std::max(labelWidth, e->editLabel()->sizeHint().width());
    *s.edit = e;
    if (e == leSaveFile) column->addWidget(LabelEx);
    column->addWidget(e);
  }
  leDesc->setRequired(true);
  // The labels stand left of their edits, in the margin kept for them.
  column->setContentsMargins(labelWidth + 2 * leDesc->labelSpacing(), 0, 0, 0);
  for (controls::TZLabeledEdit* e : {leDesc, leNote, leTable, leMaster, leFR3}) e->focusControl().pgDown = leSaveName;
  for (controls::TZLabeledEdit* e : {leNote, leTable, leMaster, leFR3, leSaveName, leSaveFile, leSavePath})
    e->focusControl().pgUp = leDesc;

  ZColButtonOK = new controls::TZColButton(QStringLiteral("OK"));
  ZColButtonOK->setObjectName(QStringLiteral("ZColButtonOK"));
  QFont bold = ZColButtonOK->font();
  bold.setBold(true);
  ZColButtonOK->setFont(bold);
  ZColButtonOK->setDefault(true);
  SpeedButtonCancel = new QToolButton;
  SpeedButtonCancel->setObjectName(QStringLiteral("SpeedButtonCancel"));
  SpeedButtonCancel->setText(QStringLiteral("Cancel"));
  // A speed button takes no focus: pressing it never makes a field check itself first.
  SpeedButtonCancel->setFocusPolicy(Qt::NoFocus);
  SpeedButtonCancel->setMinimumSize(ZColButtonOK->sizeHint());
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(ZColButtonOK);
  buttons->addWidget(SpeedButtonCancel);

  auto* outer = new QVBoxLayout(this);
  outer->addWidget(LabelDesc);
  outer->addWidget(edits);
  outer->addStretch(1);
  outer->addLayout(buttons);
  connect(ZColButtonOK, &QAbstractButton::clicked, this, &TFormData::ZColButtonOKClick);
  connect(SpeedButtonCancel, &QAbstractButton::clicked, this, &QDialog::reject);
}

void TFormData::Fill(const DefinitionEdit& values) {
  shown_ = values;
  for (const auto& [edit, field] : Fields(*this)) {
    const QString text = Q(values.*field);
    // A longer value than the field takes is shown whole: cut, it would be written back cut.
    edit->setMaxLength(std::max(edit->maxLength(), static_cast<int>(text.size())));
    edit->setText(text);
  }
}

DefinitionEdit TFormData::Values() const {
  DefinitionEdit values;
  for (const auto& [edit, field] : Fields(*this)) {
    const std::string& shown = shown_.*field;
    values.*field = edit->text() == Q(shown) ? shown : util::Utf8ToCp1250(edit->text().toStdString());
  }
  return values;
}

QString TFormData::Problem() const {
  for (const auto& [edit, field] : Fields(*this)) {
    const QString text = edit->text();
    if (text == Q(shown_.*field)) continue;
    const std::string utf8 = text.toStdString();
    if (util::Cp1250ToUtf8(util::Utf8ToCp1250(utf8)) != utf8)
      return QStringLiteral("Pole „%1“ obsahuje znak, který katalog (kódová stránka 1250) nemůže uložit.")
          .arg(edit->editLabel()->text());
  }
  return QString::fromStdString(DefinitionProblem(Values()));
}

void TFormData::ZColButtonOKClick() {
  if (const QString problem = Problem(); !problem.isEmpty()) {
    Warn(problem.toStdString());
    return;
  }
  accept();
}

void TFormData::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  leDesc->setFocus(Qt::OtherFocusReason);
}

bool EditDefinition(TFormData& form, const QWidget& mainWindow, const CatalogueState& s, EditMode mode, int index) {
  const bool fromDefinition = mode == EditMode::Edit || mode == EditMode::Copy;
  if (fromDefinition && (index < 0 || index >= static_cast<int>(s.definitions.size()))) return false;
  form.move(mainWindow.x() + 102, mainWindow.y() + 50 + util::CaptionHeight());
  form.setWindowTitle(mode == EditMode::New    ? QStringLiteral("Nový zápis")
                      : mode == EditMode::Edit ? QStringLiteral("Editace (oprava) zápisu")
                                               : QStringLiteral("Kopie zápisu"));
  form.LabelDesc->clear();
  if (fromDefinition) {
    const package::TSelArray& d = s.definitions[static_cast<size_t>(index)];
    form.LabelDesc->setText(Q(d.description));
    form.Fill(EditOf(d));
  }
  if (form.exec() != QDialog::Accepted) return false;

  const std::string file = CatalogueFolder(package::Globals().programDir, s.CatalogueDir) + kCatalogueFile;
  try {
    // A record is changed where it was read: in the file as it was loaded.
    const FileStamp stamp = mode == EditMode::Edit ? s.stamp : StampOf(file);
    LineFile lines = stamp.exists ? LineFile::Read(file) : LineFile();
    if (mode == EditMode::Edit) {
      if (!ChangeDefinition(lines, static_cast<size_t>(index), form.Values())) return false;
    } else {
      AppendDefinition(lines, form.Values());
    }
    RewriteFile(file, lines.Bytes(), &stamp);
  } catch (const util::FileError& e) {
    Warn(std::string(e.what()) + "\nZměna sestavy nebyla zapsána.");
    return false;
  }
  return true;
}

}  // namespace ventor::authoring

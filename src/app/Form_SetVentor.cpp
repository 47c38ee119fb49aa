#include "app/Form_SetVentor.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QVBoxLayout>

#include "package/globals.h"
#include "resources/presenter.h"
#include "util/U_Registry.h"
#include "util/text_file.h"

namespace ventor::app {

namespace {

constexpr const char* kSection = "Program";

controls::TZRadioGroup* RadioGroup(const char* name, const char* caption, const QStringList& items, int index) {
  auto* g = new controls::TZRadioGroup;
  g->setObjectName(QString::fromLatin1(name));
  g->setTitle(QString::fromUtf8(caption));
  g->setItems(items);
  g->setItemIndex(index);
  return g;
}

}  // namespace

TFormSetVentor::TFormSetVentor(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("FormSetVentor"));
  setWindowTitle(QStringLiteral("Nastavení náhledu"));
  // Creation order is the order the choices are stored in.
  cbOK = new controls::TZColButton(QStringLiteral("OK"));
  cbOK->setObjectName(QStringLiteral("cbOK"));
  QFont bold = cbOK->font();
  bold.setBold(true);
  cbOK->setFont(bold);
  cbOK->setDefault(true);
  cbStorno = new controls::TZColButton(QStringLiteral("Zpět"));
  cbStorno->setObjectName(QStringLiteral("cbStorno"));
  ZGroupBox1 = new controls::TZGroupBox;
  ZGroupBox1->setTitle(QStringLiteral("Obecné "));
  ZGroupBox1->setObjectName(QStringLiteral("ZGroupBox1"));
  cbThumbnails = new QCheckBox(QStringLiteral("Miniatury - náhled stránek"));
  cbThumbnails->setObjectName(QStringLiteral("cbThumbnails"));
  cbMaximized = new QCheckBox(QStringLiteral("Náhled zobrazit v maximální velikosti"));
  cbMaximized->setObjectName(QStringLiteral("cbMaximized"));
  rgPages = RadioGroup("rgPages", "V náhledu zobrazit tiskopis ",
                       {QStringLiteral("100% velikost tiskopisu"), QStringLiteral("Na šířku tiskopisu"),
                        QStringLiteral("Celý tiskopis")},
                       1);
  rgDelete = new controls::TZGroupBox;
  rgDelete->setTitle(QStringLiteral("V Seznamu mazat staré sestavy "));
  rgDelete->setObjectName(QStringLiteral("rgDelete"));
  cbDeleteAsk = new QCheckBox(QStringLiteral("s dotazem"));
  cbDeleteAsk->setObjectName(QStringLiteral("cbDeleteAsk"));
  rbDeleteOne = new QRadioButton(QStringLiteral("Mazat jednotlivé zápisy"));
  rbDeleteOne->setObjectName(QStringLiteral("rbDeleteOne"));
  rbDeleteOne->setChecked(true);
  rbDeleteDate = new QRadioButton(QStringLiteral("Mazat hromadně dle zvoleného data"));
  rbDeleteDate->setObjectName(QStringLiteral("rbDeleteDate"));
  rgSort = RadioGroup("rgSort", "Seznam třídit dle ",
                      {QStringLiteral("Abecedy"), QStringLiteral("Data + abecedy"), QStringLiteral("Zdroje + abecedy"),
                       QStringLiteral("Zdroje + data + abecedy")},
                      1);
  choices_ = {cbThumbnails, cbMaximized, rgPages, cbDeleteAsk, rbDeleteOne, rbDeleteDate, rgSort};

  auto* general = new QVBoxLayout(ZGroupBox1);
  general->addWidget(cbThumbnails);
  general->addWidget(cbMaximized);
  auto* deleting = new QVBoxLayout(rgDelete);
  deleting->addWidget(cbDeleteAsk);
  deleting->addWidget(rbDeleteOne);  // one parent: checking one unchecks the other
  deleting->addWidget(rbDeleteDate);
  deleting->addStretch(1);

  auto* grid = new QGridLayout;
  grid->addWidget(ZGroupBox1, 0, 0);
  grid->addWidget(rgPages, 1, 0);
  grid->addWidget(rgDelete, 0, 1);
  grid->addWidget(rgSort, 1, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(cbOK);
  buttons->addWidget(cbStorno);
  auto* outer = new QVBoxLayout(this);
  outer->addLayout(grid);
  outer->addLayout(buttons);
  layout()->setSizeConstraint(QLayout::SetFixedSize);

  connect(cbOK, &QAbstractButton::clicked, this, &TFormSetVentor::cbOKClick);
  connect(cbStorno, &QAbstractButton::clicked, this, &TFormSetVentor::cbStornoClick);
  LoadDialogSettings();
}

int TFormSetVentor::SortIndex() const { return rgSort->itemIndex(); }
void TFormSetVentor::SetSortIndex(int index) { rgSort->setItemIndex(index); }

bool TFormSetVentor::SaveDialogSettings() {
  try {
    for (QWidget* w : choices_) {
      const std::string name = w->objectName().toStdString();
      if (auto* b = qobject_cast<QAbstractButton*>(w)) util::SettingSectionString(kSection, name, b->isChecked() ? "1" : "0", 1);
      else if (auto* g = qobject_cast<controls::TZRadioGroup*>(w)) util::SettingInteger(kSection, name, g->itemIndex(), 1);
    }
    return true;
  } catch (const std::exception&) {
    resources::CurrentMessagePresenter().ShowBox(
        "Nastavení náhledu", "Nastavení se nepodařilo uložit do složky " + util::SettingsDir + ".",
        resources::MB_ICONWARNING);
    return false;
  }
}

void TFormSetVentor::LoadDialogSettings() {
  for (QWidget* w : choices_) {
    const std::string name = w->objectName().toStdString();
    try {
      if (auto* b = qobject_cast<QAbstractButton*>(w)) {
        b->setChecked(util::SettingSectionString(kSection, name, b->isChecked() ? "1" : "0", 0) == "1");
      } else if (auto* g = qobject_cast<controls::TZRadioGroup*>(w)) {
        g->setItemIndex(util::SettingInteger(kSection, name, g->itemIndex(), 0));
      }
    } catch (const util::FileError&) {
      // An unreadable settings file: the control keeps what it shows.
    }
  }
  package::ProgramState& p = package::Globals();
  p.PreviewThumbnails = cbThumbnails->isChecked();
  p.PreviewMaximized = cbMaximized->isChecked();
  p.DeleteAsk = cbDeleteAsk->isChecked();
  p.DeleteOne = rbDeleteOne->isChecked();
  p.DeleteByDate = rbDeleteDate->isChecked();
  p.PagesChoice = rgPages->itemIndex();
}

void TFormSetVentor::cbOKClick() {
  SaveDialogSettings();
  LoadDialogSettings();
  accept();
}

void TFormSetVentor::cbStornoClick() { reject(); }

void TFormSetVentor::reject() {
  LoadDialogSettings();
  QDialog::reject();
}

void TFormSetVentor::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  FormActivate();
}

void TFormSetVentor::FormActivate() {
  const bool user = !package::Globals().PrivateMode;
  for (QWidget* w : {static_cast<QWidget*>(rbDeleteOne), static_cast<QWidget*>(rbDeleteDate),
                     static_cast<QWidget*>(cbDeleteAsk), static_cast<QWidget*>(rgSort)})
    w->setEnabled(user);
  cbOK->setFocus();
}

}  // namespace ventor::app

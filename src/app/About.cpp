#include "app/About.h"

#include <QDesktopServices>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QStackedLayout>
#include <QTextEdit>
#include <QUrl>
#include <QVBoxLayout>

#include "app/web_links.h"
#include "report/output/engine_version.h"
#include "util/XFiles.h"
#include "util/cp1250.h"

namespace ventor::app {

namespace {

QString Record(const char* name) {
  return QString::fromStdString(util::Cp1250ToUtf8(util::TXFileVersion().GetVersionString(name)));
}

QLabel* LinkLabel(const QString& text) {
  auto* l = new QLabel(text);
  QFont f = l->font();
  f.setUnderline(true);
  l->setFont(f);
  l->setStyleSheet(QStringLiteral("color: blue;"));
  l->setCursor(Qt::PointingHandCursor);
  return l;
}

const char* kThanks =
    "Děkujeme všem, kdo pomáhali tiskový manažer Ventor vytvořit a vylepšovat:\n\n"
    "uživatelům programů DAVoda a ZUZire za trpělivé hlášení chyb a nápady,\n"
    "účetním kancelářím, které zkoušely každou novou verzi na skutečných dokladech,\n"
    "a autorům svobodných knihoven Qt, SQLite, HarfBuzz, qpdf a zint, na nichž program stojí.\n\n"
    "Za tým DUNO s.r.o. děkujeme.";

}  // namespace

TFormAbout::TFormAbout(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("FormAbout"));
  setWindowTitle(QStringLiteral("O programu"));
  const WebAddresses web = ReadWebAddresses();

  Image1 = new QLabel;
  Image1->setPixmap(QIcon(QStringLiteral(":/ventor.svg")).pixmap(64, 64));
  LabelVer = new QLabel(QStringLiteral("Ventor version ") + Record("FileVersion"));
  LabelVer->setObjectName(QStringLiteral("LabelVer"));
  QFont bold = LabelVer->font();
  bold.setBold(true);
  LabelVer->setFont(bold);
  LabelCompany = new QLabel(Record("CompanyName"));
  LabelCompany->setObjectName(QStringLiteral("LabelCompany"));
  LabelLegal = new QLabel(Record("LegalCopyright"));
  LabelLegal->setObjectName(QStringLiteral("LabelLegal"));
  LabelHomePage = LinkLabel(QString::fromStdString(web.homePage));
  LabelHomePage->setObjectName(QStringLiteral("LabelHomePage"));
  LabelMail = LinkLabel(QString::fromStdString(web.supportMail));
  LabelMail->setObjectName(QStringLiteral("LabelMail"));
  LabelDescription = new QLabel(Record("FileDescription") + QStringLiteral("\n") +
                                QString::fromStdString(report::engineVersionLine()));
  LabelDescription->setObjectName(QStringLiteral("LabelDescription"));
  LabelDescription->setWordWrap(true);
  RichEdit1 = new QTextEdit;
  RichEdit1->setObjectName(QStringLiteral("RichEdit1"));
  RichEdit1->setReadOnly(true);
  RichEdit1->setPlainText(QString::fromUtf8(kThanks));
  ButtonOK = new QPushButton(QStringLiteral("OK"));
  ButtonOK->setObjectName(QStringLiteral("ButtonOK"));
  ButtonOK->setDefault(true);
  ButtonDiky = new QPushButton(QStringLiteral("&Poděkování..."));
  ButtonDiky->setObjectName(QStringLiteral("ButtonDiky"));

  info_ = new QWidget;
  auto* info = new QVBoxLayout(info_);
  info->setContentsMargins(0, 0, 0, 0);
  for (QLabel* l : {LabelVer, LabelCompany, LabelLegal}) info->addWidget(l);
  auto* line = new QFrame;
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Sunken);
  info->addWidget(line);
  for (QLabel* l : {LabelHomePage, LabelMail, LabelDescription}) info->addWidget(l);
  info->addStretch(1);

  auto* top = new QHBoxLayout;
  top->addWidget(Image1, 0, Qt::AlignTop);
  stack_ = new QStackedLayout;
  stack_->addWidget(info_);
  stack_->addWidget(RichEdit1);
  top->addLayout(stack_, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(ButtonDiky);
  buttons->addStretch(1);
  buttons->addWidget(ButtonOK);
  auto* outer = new QVBoxLayout(this);
  outer->addLayout(top, 1);
  outer->addLayout(buttons);
  setMinimumSize(310, 245);

  connect(ButtonOK, &QPushButton::clicked, this, &TFormAbout::ButtonOKClick);
  connect(ButtonDiky, &QPushButton::clicked, this, &TFormAbout::ButtonDikyClick);
  LabelHomePage->installEventFilter(this);
  LabelMail->installEventFilter(this);
}

void TFormAbout::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  FormActivate();
}

void TFormAbout::FormActivate() {
  InfoShown = true;
  ButtonDiky->setText(QStringLiteral("&Poděkování"));
  stack_->setCurrentWidget(info_);
  ButtonOK->setFocus();
}

bool TFormAbout::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonRelease) {
    if (watched == LabelHomePage) LabelHomePageClick();
    if (watched == LabelMail) LabelMailClick();
  }
  return QDialog::eventFilter(watched, event);
}

void TFormAbout::ButtonOKClick() { accept(); }

void TFormAbout::ButtonDikyClick() {
  if (InfoShown) {
    InfoShown = false;
    ButtonDiky->setText(QStringLiteral("O &programu"));
    stack_->setCurrentWidget(RichEdit1);
    RichEdit1->setFocus();
  } else {
    InfoShown = true;
    ButtonDiky->setText(QStringLiteral("&Poděkování..."));
    stack_->setCurrentWidget(info_);
    ButtonOK->setFocus();
  }
}

void TFormAbout::LabelHomePageClick() { QDesktopServices::openUrl(QUrl(LabelHomePage->text())); }

void TFormAbout::LabelMailClick() { QDesktopServices::openUrl(QUrl(QStringLiteral("mailto:") + LabelMail->text())); }

}  // namespace ventor::app

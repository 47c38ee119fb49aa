#include "resources/message_windows.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <algorithm>

#include "util/U_Win.h"

namespace ventor::resources {

namespace {

QColor Rgb(uint32_t rgb) { return QColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF); }

QMessageBox::Icon IconOf(unsigned flags) {
  switch (flags & 0xF0) {
    case 0x10: return QMessageBox::Critical;
    case 0x20: return QMessageBox::Question;
    case 0x30: return QMessageBox::Warning;
    case 0x40: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
  }
}

// Design sizes of the progress window (96 dpi): the window, its bars, the cancel button's row.
constexpr int kMessWidth = 320, kMessHeight = 156, kMessHeight2 = 181, kCancelRow = 32;

}  // namespace

std::unique_ptr<QMessageBox> MakeMessageBox(const std::string& caption, const std::string& text, unsigned flags) {
  auto box = std::make_unique<QMessageBox>(QApplication::activeWindow());
  box->setWindowModality(Qt::ApplicationModal);
  // A box without a caption of its own carries the program's name rather than none.
  box->setWindowTitle(caption.empty() ? QGuiApplication::applicationDisplayName() : QString::fromStdString(caption));
  box->setTextFormat(Qt::PlainText);
  box->setText(QString::fromStdString(text));
  box->setIcon(IconOf(flags));
  QPushButton* ok = box->addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
  box->setDefaultButton(ok);
  if ((flags & 0x0F) == MB_OKCANCEL)
    box->setEscapeButton(box->addButton(QStringLiteral("Storno"), QMessageBox::RejectRole));
  else
    box->setEscapeButton(ok);
  return box;
}

int WindowMessagePresenter::ShowBox(const std::string& caption, const std::string& text, unsigned flags) {
  std::unique_ptr<QMessageBox> box = MakeMessageBox(caption, text, flags);
  box->exec();
  return box->clickedButton() == box->defaultButton() ? IDOK : IDCANCEL;
}

Gauge::Gauge(QWidget* parent) : QWidget(parent), barColor_(Qt::darkBlue) {
  QFont f = font();
  f.setBold(true);
  setFont(f);
}

void Gauge::setMaximum(int max) {
  max_ = std::max(0, max);
  value_ = std::min(value_, max_);
  update();
}

void Gauge::setValue(int value) {
  value = std::clamp(value, 0, max_);
  if (value == value_) return;
  const int before = percent();
  value_ = value;
  if (percent() != before) update();
}

void Gauge::setBarColor(const QColor& color) {
  barColor_ = color;
  update();
}

int Gauge::percent() const { return max_ > 0 ? static_cast<int>(100LL * value_ / max_) : 0; }

void Gauge::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QRect r = rect();
  p.fillRect(r, palette().color(QPalette::Button));
  p.setPen(palette().color(QPalette::Dark));
  p.drawRect(r.adjusted(0, 0, -1, -1));
  const QRect inner = r.adjusted(1, 1, -1, -1);
  const QRect bar(inner.topLeft(),
                  QSize(static_cast<int>(static_cast<long long>(inner.width()) * percent() / 100), inner.height()));
  p.fillRect(bar, barColor_);
  const QString text = QStringLiteral("%1 %").arg(percent());
  // The text over the bar in a colour that stands out against it, elsewhere in the window text.
  p.setPen(palette().color(QPalette::WindowText));
  p.drawText(inner, Qt::AlignCenter, text);
  p.setClipRect(bar);
  p.setPen(barColor_.lightness() < 128 ? Qt::white : Qt::black);
  p.drawText(inner, Qt::AlignCenter, text);
}

CopyAnimation::CopyAnimation(QWidget* parent) : QWidget(parent), timer_(new QTimer(this)) {
  connect(timer_, &QTimer::timeout, this, [this] {
    frame_ = (frame_ + 1) % 24;
    update();
  });
  timer_->start(70);
}

void CopyAnimation::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const int folder = util::Scaled(32), sheet = util::Scaled(20);
  const QIcon dir = style()->standardIcon(QStyle::SP_DirIcon), file = style()->standardIcon(QStyle::SP_FileIcon);
  const int y = height() - folder - util::Scaled(4);
  const int x0 = width() / 2 - util::Scaled(100), x1 = width() / 2 + util::Scaled(100) - folder;
  dir.paint(&p, x0, y, folder, folder);
  dir.paint(&p, x1, y, folder, folder);
  // One sheet on an arc from the left folder to the right one.
  const double t = frame_ / 23.0;
  const int sx = static_cast<int>(x0 + folder / 2 + t * (x1 - x0) - sheet / 2.0);
  const int sy = static_cast<int>(y - 4.0 * t * (1 - t) * (y - util::Scaled(2)) + folder / 4.0);
  file.paint(&p, sx, sy, sheet, sheet);
}

TFormMess::TFormMess(const QString& caption, int max, int max2, QWidget* owner)
    : QWidget(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      animate_(new CopyAnimation(this)),
      labelTxt_(new QLabel(this)),
      gauge_(new Gauge(this)),
      gauge2_(new Gauge(this)) {
  using util::Scaled;
  setAttribute(Qt::WA_DeleteOnClose, false);
  setWindowModality(Qt::ApplicationModal);
  setWindowTitle(caption);
  int left = 0, top = 0;
  util::PlaceForm(left, top, this, Scaled(max2 != -1 ? kMessHeight2 : kMessHeight), Scaled(kMessWidth), false);
  setFixedSize(size());

  gauge_->setGeometry(Scaled(8), Scaled(100), Scaled(297), Scaled(20));
  gauge_->setMaximum(max);
  gauge_->setBarColor(QColor(0, 0, 128));
  gauge2_->setGeometry(Scaled(8), Scaled(125), Scaled(297), Scaled(20));
  gauge2_->setBarColor(QColor(255, 255, 0));
  gauge2_->setMaximum(std::max(0, max2));
  gauge2_->setVisible(max2 != -1);
  QFont bold = labelTxt_->font();
  bold.setBold(true);
  labelTxt_->setFont(bold);
  labelTxt_->setGeometry(Scaled(8), Scaled(78), Scaled(297), Scaled(20));
  animate_->setGeometry(0, Scaled(2), width(), Scaled(72));
}

void TFormMess::offerCancel() {
  if (cancel_) return;
  using util::Scaled;
  cancel_ = new QPushButton(QStringLiteral("Storno"), this);
  const Gauge* last = gauge2_->isVisibleTo(this) ? gauge2_ : gauge_;
  const int w = std::max(Scaled(80), cancel_->sizeHint().width());
  const int h = std::max(Scaled(24), cancel_->sizeHint().height());
  setFixedSize(width(), std::max(height(), last->geometry().bottom() + h + Scaled(kCancelRow - 24) + Scaled(6)));
  cancel_->setGeometry(last->geometry().right() - w + 1, last->geometry().bottom() + Scaled(6), w, h);
  connect(cancel_, &QPushButton::clicked, this, &TFormMess::requestCancel);
  cancel_->show();
  cancel_->setFocus();
}

void TFormMess::requestCancel() {
  if (!cancel_ || cancelRequested_) return;
  cancelRequested_ = true;
  cancel_->setEnabled(false);
  labelTxt_->setText(QStringLiteral("Přerušuji…"));
}

void TFormMess::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Escape) requestCancel();
  e->accept();
}

// The window goes when the work ends; closing it by hand asks the work to stop, if it can.
void TFormMess::closeEvent(QCloseEvent* e) {
  requestCancel();
  e->ignore();
}

void WindowProgressPresenter::Open(const std::string& caption, int max, int max2) {
  Close();
  try {
    form_ = new TFormMess(QString::fromStdString(caption), max, max2, QApplication::activeWindow());
    form_->show();
  } catch (const std::exception&) {
    // The work goes on without a complete window.
  }
  if (!cursorSet_) {
    QApplication::setOverrideCursor(Qt::BusyCursor);
    cursorSet_ = true;
  }
  letWindowRepaint(true);
}

void WindowProgressPresenter::SetPosition(int bar, int position) {
  if (!form_) return;
  (bar == 2 ? form_->gauge2() : form_->gauge())->setValue(position);
  letWindowRepaint(false);
}

void WindowProgressPresenter::SetBarColor(int bar, uint32_t rgb) {
  if (form_) (bar == 2 ? form_->gauge2() : form_->gauge())->setBarColor(Rgb(rgb));
}

void WindowProgressPresenter::Close() {
  delete form_.data();
  if (cursorSet_) {
    QApplication::restoreOverrideCursor();
    cursorSet_ = false;
  }
}

void WindowProgressPresenter::OfferCancel() {
  if (!form_) return;
  form_->offerCancel();
  letWindowRepaint(true);
}

bool WindowProgressPresenter::CancelRequested() {
  if (!form_) return false;
  letWindowRepaint(false);
  return form_->cancelRequested();
}

void WindowProgressPresenter::letWindowRepaint(bool now) {
  // Often enough for a moving bar and a cancel button that answers; rarely enough that a
  // step per data line costs next to nothing.
  if (!now && sinceRepaint_.isValid() && sinceRepaint_.elapsed() < 40) return;
  QCoreApplication::processEvents();
  sinceRepaint_.start();
}

void InstallWindowPresenters() {
  static WindowMessagePresenter messages;
  static WindowProgressPresenter progress;
  SetMessagePresenter(&messages);
  SetProgressPresenter(&progress);
}

}  // namespace ventor::resources

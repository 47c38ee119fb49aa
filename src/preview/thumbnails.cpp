#include "preview/thumbnails.h"

#include <QPainter>
#include <QTimer>

#include <algorithm>

#include "preview/preview_document.h"

namespace ventor::preview {

namespace {

// Thumbnails kept drawn: a few screens of them.
constexpr size_t kKept = 240;

}  // namespace

ThumbnailModel::ThumbnailModel(QObject* parent) : QAbstractListModel(parent) {}

void ThumbnailModel::setDocument(const PreviewDocument* document) {
  beginResetModel();
  document_ = document;
  count_ = 0;
  images_.clear();
  recent_.clear();
  widthMm_ = 210;
  heightMm_ = 297;
  endResetModel();
  if (document_) pagesAdded(document_->pageCount());
}

void ThumbnailModel::pagesAdded(int count) {
  if (!document_ || count <= count_) return;
  if (count_ == 0) {
    // The first page's paper sets the size of every thumbnail.
    const PageIndex::Paper first = document_->index().paper(0);
    widthMm_ = first.widthMm;
    heightMm_ = first.heightMm;
  }
  beginInsertRows({}, count_, count - 1);
  count_ = count;
  endInsertRows();
}

QSize ThumbnailModel::thumbnailSize() const {
  return QSize(kWidth, static_cast<int>(kWidth * heightMm_ / std::max(1.0f, widthMm_)));
}

double ThumbnailModel::scale() const { return kWidth / (std::max(1.0f, widthMm_) * 96.0 / 25.4); }

int ThumbnailModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : count_; }

QVariant ThumbnailModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= count_) return {};
  const int page = index.row();
  switch (role) {
    case Qt::DisplayRole: return QString::number(page + 1);
    case Qt::ToolTipRole: return tr("Strana %1").arg(page + 1);
    case Qt::DecorationRole: {
      const QSize size = thumbnailSize();
      QImage shown(size, QImage::Format_RGB32);
      shown.fill(Qt::white);
      QPainter p(&shown);
      if (auto it = images_.find(page); it != images_.end()) {
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        const QSize fitted = it->second.size().scaled(size, Qt::KeepAspectRatio);
        p.drawImage(QRect(QPoint((size.width() - fitted.width()) / 2, 0), fitted), it->second);
      }
      p.setPen(QColor(0x90, 0x90, 0x90));
      p.drawRect(shown.rect().adjusted(0, 0, -1, -1));
      return shown;
    }
    default: return {};
  }
}

void ThumbnailModel::takeDrawn(const PageDrawer::Result& result) {
  if (result.kind != PageDrawer::Thumbnail || result.page < 0 || result.page >= count_ || result.image.isNull()) return;
  images_[result.page] = result.image;
  recent_.remove(result.page);
  recent_.push_front(result.page);
  while (recent_.size() > kKept) {
    images_.erase(recent_.back());
    recent_.pop_back();
  }
  const QModelIndex i = index(result.page);
  emit dataChanged(i, i, {Qt::DecorationRole});
}

ThumbnailList::ThumbnailList(QWidget* parent) : QListView(parent) {
  setModel(&model_);
  setViewMode(QListView::IconMode);
  setFlow(QListView::TopToBottom);
  setWrapping(false);
  setMovement(QListView::Static);
  setResizeMode(QListView::Adjust);
  setUniformItemSizes(true);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setIconSize(model_.thumbnailSize());
  setSpacing(6);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  connect(&model_, &QAbstractItemModel::rowsInserted, this, [this] { setIconSize(model_.thumbnailSize()); });
  connect(&model_, &QAbstractItemModel::modelReset, this, [this] { setIconSize(model_.thumbnailSize()); });
  connect(this, &QListView::clicked, this, [this](const QModelIndex& i) { emit pageChosen(i.row()); });
  connect(this, &QListView::activated, this, [this](const QModelIndex& i) { emit pageChosen(i.row()); });
}

void ThumbnailList::setDocument(const PreviewDocument* document, PageDrawer* drawer) {
  drawer_ = drawer;
  model_.setDocument(document);
}

void ThumbnailList::showCurrent(int page) {
  if (page < 0 || page >= model_.rowCount()) return;
  const QModelIndex i = model_.index(page);
  setCurrentIndex(i);
  scrollTo(i);
}

void ThumbnailList::paintEvent(QPaintEvent* event) {
  QListView::paintEvent(event);
  if (!drawer_) return;
  // The thumbnails in view that are not drawn yet, top to bottom.
  std::vector<PageDrawer::Request> wanted;
  int last = -1;
  if (model_.rowCount() == 0) return;
  // Down the column of the thumbnails, which a wide list does not centre.
  const int x = visualRect(model_.index(0)).center().x();
  for (int y = 0; y < viewport()->height(); y += 8) {
    const int row = indexAt(QPoint(x, y)).row();
    if (row <= last) continue;
    last = row;
    if (!model_.drawn(row)) wanted.push_back({row, model_.scale()});
  }
  drawer_->want(PageDrawer::Thumbnail, std::move(wanted));
}

}  // namespace ventor::preview

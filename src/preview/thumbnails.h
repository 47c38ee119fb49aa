// The thumbnails of the pages: a list beside the pages, one small picture per page with its
// number, drawn by the page drawer only for the thumbnails in view.
#pragma once

#include <QAbstractListModel>
#include <QImage>
#include <QListView>

#include <list>
#include <unordered_map>

#include "preview/page_drawer.h"
#include "preview/page_index.h"

namespace ventor::preview {

class PreviewDocument;

class ThumbnailModel : public QAbstractListModel {
  Q_OBJECT

 public:
  // Width of a thumbnail, px.
  static constexpr int kWidth = 110;

  explicit ThumbnailModel(QObject* parent = nullptr);

  void setDocument(const PreviewDocument* document);
  void pagesAdded(int count);
  void takeDrawn(const PageDrawer::Result& result);
  // Whether the thumbnail of the page is drawn.
  bool drawn(int page) const { return images_.count(page) > 0; }
  QSize thumbnailSize() const;
  // The drawer's scale of a thumbnail.
  double scale() const;

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;

 private:
  const PreviewDocument* document_ = nullptr;
  int count_ = 0;
  float widthMm_ = 210, heightMm_ = 297;
  std::unordered_map<int, QImage> images_;
  std::list<int> recent_;  // pages of images_, most recently drawn first
};

class ThumbnailList : public QListView {
  Q_OBJECT

 public:
  explicit ThumbnailList(QWidget* parent = nullptr);
  ThumbnailModel& thumbnails() { return model_; }
  void setDocument(const PreviewDocument* document, PageDrawer* drawer);
  // Marks the page shown in the view (without telling pageChosen).
  void showCurrent(int page);

 signals:
  void pageChosen(int page);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  ThumbnailModel model_;
  PageDrawer* drawer_ = nullptr;
};

}  // namespace ventor::preview

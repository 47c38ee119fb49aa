#include "designer/data_tree.h"

#include <QHeaderView>
#include <QMimeData>

#include <set>

#include "designer/canvas.h"

namespace ventor::designer {

namespace {

QString qs(const std::string& s) { return QString::fromStdString(s); }

enum Role { kFieldRole = Qt::UserRole + 1, kTextRole };

}  // namespace

DataTree::DataTree(QWidget* parent) : QTreeWidget(parent) {
  setObjectName(QStringLiteral("DataTree"));
  setHeaderLabels({QStringLiteral("Data, proměnné"), QStringLiteral("Druh")});
  // Names are never cut: a tree wider than its dock scrolls sideways.
  header()->setStretchLastSection(true);
  header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
  setDragEnabled(true);
  setDragDropMode(QAbstractItemView::DragOnly);
  setSelectionMode(QAbstractItemView::SingleSelection);
}

void DataTree::show(const DataCatalog& catalog, const report::Template& t) {
  std::set<QString> open;
  for (int i = 0; i < topLevelItemCount(); ++i) {
    QTreeWidgetItem* top = topLevelItem(i);
    if (top->isExpanded()) open.insert(top->text(0));
    for (int j = 0; j < top->childCount(); ++j)
      if (top->child(j)->isExpanded()) open.insert(top->text(0) + QLatin1Char('/') + top->child(j)->text(0));
  }
  const bool first = topLevelItemCount() == 0;
  clear();
  auto branch = [&](const QString& name) {
    auto* item = new QTreeWidgetItem(this, {name});
    item->setFlags(Qt::ItemIsEnabled);
    item->setExpanded(first || open.count(name));
    return item;
  };
  auto* dataRoot = branch(QStringLiteral("Data"));
  if (catalog.datasets.empty()) new QTreeWidgetItem(dataRoot, {QStringLiteral("(žádná data)")});
  for (const DataSetInfo& ds : catalog.datasets) {
    auto* d = new QTreeWidgetItem(dataRoot, {qs(ds.name), ds.available ? QString() : QStringLiteral("není v datech")});
    d->setFlags(Qt::ItemIsEnabled);
    d->setExpanded(open.count(QStringLiteral("Data/") + qs(ds.name)) || (first && catalog.datasets.size() <= 3));
    for (const FieldInfo& f : ds.fields) {
      auto* item = new QTreeWidgetItem(d, {qs(f.name), qs(fieldKindName(f.kind))});
      item->setData(0, kFieldRole, qs(ds.name) + QLatin1Char('\n') + qs(f.name));
      item->setToolTip(0, QStringLiteral("Přetáhněte na pás: vznikne text s polem %1.\"%2\"").arg(qs(ds.name), qs(f.name)));
      item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled);
    }
  }
  auto variable = [&](QTreeWidgetItem* under, const std::string& name, const QString& kind) {
    auto* item = new QTreeWidgetItem(under, {qs(name), kind});
    item->setData(0, kTextRole, QStringLiteral("[") + qs(name) + QStringLiteral("]"));
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled);
    return item;
  };
  auto* vars = branch(QStringLiteral("Proměnné sestavy"));
  for (const report::Variable& v : t.variables) variable(vars, v.name, QString())->setToolTip(0, qs(v.value));
  for (const report::VariableCategory& c : t.variableCategories) {
    auto* cat = new QTreeWidgetItem(vars, {qs(c.name)});
    cat->setFlags(Qt::ItemIsEnabled);
    for (const report::Variable& v : c.variables) variable(cat, v.name, QString())->setToolTip(0, qs(v.value));
  }
  auto* sys = branch(QStringLiteral("Systémové proměnné"));
  for (const Entry& e : systemVariables())
    if (e.name != "Value") variable(sys, e.name, QString())->setToolTip(0, qs(e.description));
}

QStringList DataTree::mimeTypes() const { return {QString::fromLatin1(kFieldMimeType), QString::fromLatin1(kMemoTextMimeType)}; }

QMimeData* DataTree::mimeData(const QList<QTreeWidgetItem*>& items) const {
  if (items.isEmpty()) return nullptr;
  auto* m = new QMimeData;
  const QString field = items.front()->data(0, kFieldRole).toString();
  if (!field.isEmpty()) m->setData(kFieldMimeType, field.toUtf8());
  else m->setData(kMemoTextMimeType, items.front()->data(0, kTextRole).toString().toUtf8());
  return m;
}

}  // namespace ventor::designer

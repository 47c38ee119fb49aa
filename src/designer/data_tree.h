// The data tree: the datasets of the test data with their fields, the report's variables and
// the system variables. A field dragged onto a band becomes a memo bound to it (with its
// heading in the data header); a variable becomes a memo that shows it.
#pragma once

#include <QTreeWidget>

#include "designer/data_catalog.h"

namespace ventor::designer {

class DataTree : public QTreeWidget {
  Q_OBJECT

 public:
  explicit DataTree(QWidget* parent = nullptr);

  // Shows the catalog and the template's variables; kept open branches stay open.
  void show(const DataCatalog& catalog, const report::Template& t);

 protected:
  QStringList mimeTypes() const override;
  QMimeData* mimeData(const QList<QTreeWidgetItem*>& items) const override;
};

}  // namespace ventor::designer

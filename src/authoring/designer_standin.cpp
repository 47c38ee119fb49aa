// The designer's stand-in for a program built without the designer: it shows what the template
// holds (pages, bands, objects), read-only, and says that the designer is not available yet.
// Nothing is ever saved.
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <exception>

#include "authoring/designer_call.h"
#include "report/fr3/fr3.h"

namespace ventor::designer {

namespace {

const char* BandName(report::BandType t) {
  using report::BandType;
  switch (t) {
    case BandType::ReportTitle: return "Záhlaví sestavy";
    case BandType::ReportSummary: return "Zápatí sestavy";
    case BandType::PageHeader: return "Záhlaví stránky";
    case BandType::PageFooter: return "Zápatí stránky";
    case BandType::ColumnHeader: return "Záhlaví sloupce";
    case BandType::ColumnFooter: return "Zápatí sloupce";
    case BandType::Header: return "Záhlaví dat";
    case BandType::Footer: return "Zápatí dat";
    case BandType::MasterData: return "Data 1. úrovně";
    case BandType::DetailData: return "Data 2. úrovně";
    case BandType::SubdetailData: return "Data 3. úrovně";
    case BandType::DataBand4: return "Data 4. úrovně";
    case BandType::DataBand5: return "Data 5. úrovně";
    case BandType::DataBand6: return "Data 6. úrovně";
    case BandType::GroupHeader: return "Záhlaví skupiny";
    case BandType::GroupFooter: return "Zápatí skupiny";
    case BandType::Child: return "Podřízený pás";
    case BandType::Overlay: return "Překryv";
  }
  return "";
}

const char* ObjectName(const report::View& v) {
  using report::ObjectKind;
  switch (v.kind) {
    case ObjectKind::Memo: return "Text";
    case ObjectKind::SysMemo: return "Systémový text";
    case ObjectKind::Line: return "Čára";
    case ObjectKind::Shape: return "Tvar";
    case ObjectKind::Picture: return "Obrázek";
    case ObjectKind::Barcode: return "Čárový kód";
    case ObjectKind::Barcode2D: return "2D kód";
    case ObjectKind::CheckBox: return "Zaškrtávací pole";
    case ObjectKind::Subreport: return "Podsestava";
    case ObjectKind::Rich: return "Formátovaný text";
    case ObjectKind::Unknown: return "Objekt";
  }
  return "";
}

QString S(const std::string& utf8) { return QString::fromStdString(utf8); }

void AddObjects(QTreeWidgetItem* parent, const std::vector<report::View>& objects) {
  for (const report::View& v : objects) {
    QString content;
    if (const report::MemoProps* m = v.memo()) content = S(m->text);
    else if (!v.dataField.empty()) content = S(v.dataSetName + "." + v.dataField);
    content.replace(QLatin1String("\r\n"), QLatin1String(" ¶ "));
    new QTreeWidgetItem(parent, {QString::fromUtf8(ObjectName(v)) + QLatin1Char(' ') + S(v.name),
                                 QStringLiteral("%1 × %2").arg(v.width, 0, 'f', 0).arg(v.height, 0, 'f', 0), content});
  }
}

}  // namespace

bool OpenDesigner(QWidget* parent, const std::string& templatePath, report::DataSetProvider*) {
  QDialog d(parent);
  d.setObjectName(QStringLiteral("DesignerStandIn"));
  d.setWindowTitle(QStringLiteral("Šablona %1").arg(QFileInfo(S(templatePath)).fileName()));
  auto* note = new QLabel(QStringLiteral("Návrhář šablon zatím není k dispozici. Šablonu lze jen prohlédnout; "
                                         "nic se v ní nezmění."));
  note->setObjectName(QStringLiteral("LabelNotAvailable"));
  note->setWordWrap(true);
  auto* tree = new QTreeWidget;
  tree->setObjectName(QStringLiteral("TreeTemplate"));
  tree->setHeaderLabels({QStringLiteral("Stránka, pás, objekt"), QStringLiteral("Rozměr (px)"),
                         QStringLiteral("Obsah")});
  try {
    const report::Template t = report::readTemplateFile(templatePath);
    for (const report::ReportPage& page : t.pages) {
      auto* pageItem = new QTreeWidgetItem(tree, {QStringLiteral("Stránka ") + S(page.name),
                                                  QStringLiteral("%1 × %2 mm").arg(page.paperWidth).arg(page.paperHeight)});
      for (const report::Band& band : page.bands) {
        const QString data = band.dataSetName.empty() ? QString() : QStringLiteral("data: ") + S(band.dataSetName);
        auto* bandItem = new QTreeWidgetItem(pageItem, {QString::fromUtf8(BandName(band.type)) + QLatin1Char(' ') +
                                                            S(band.name),
                                                        QStringLiteral("výška %1").arg(band.height, 0, 'f', 0), data});
        AddObjects(bandItem, band.objects);
      }
      AddObjects(pageItem, page.objects);
    }
  } catch (const std::exception& e) {
    new QTreeWidgetItem(tree, {QStringLiteral("Šablonu nelze přečíst: ") + S(e.what())});
  }
  tree->expandAll();
  tree->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
  auto* buttons = new QDialogButtonBox;
  QPushButton* close = buttons->addButton(QStringLiteral("Zavřít"), QDialogButtonBox::RejectRole);
  QObject::connect(close, &QPushButton::clicked, &d, &QDialog::reject);
  auto* layout = new QVBoxLayout(&d);
  layout->addWidget(note);
  layout->addWidget(tree, 1);
  layout->addWidget(buttons);
  d.resize(640, 480);
  d.exec();
  return false;
}

}  // namespace ventor::designer

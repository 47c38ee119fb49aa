// The reference invoice report over in-memory data of the peers' shapes (invoice_data.h):
// the template of csv_to_brex.py and its two datasets, HLAVICKA and its detail POLOZKY.
#pragma once

#include <memory>

#include "invoice_data.h"
#include "report/data/memory_dataset.h"
#include "report/fr3/fr3.h"
#include "report/model/template.h"

namespace ventor::bench {

struct InvoiceReport {
  report::MemoryDataProvider data;
  report::Template tmpl;
};

inline std::unique_ptr<InvoiceReport> MakeInvoiceReport(int headers, int items) {
  using report::FieldKind;
  auto inv = std::make_unique<InvoiceReport>();
  const InvoiceData d = GenerateInvoices(headers, items);
  report::MemoryDataSet& h = inv->data.add("HLAVICKA", {{"ID", FieldKind::Integer}, {"Cislo", FieldKind::String},
                                                        {"Datum", FieldKind::Date}, {"Odberatel", FieldKind::String}});
  report::MemoryDataSet& i = inv->data.add("POLOZKY", {{"IDH", FieldKind::Integer}, {"Text", FieldKind::String},
                                                       {"Mnozstvi", FieldKind::Float}, {"Cena", FieldKind::Currency}});
  for (const auto& row : d.headers) h.addRow(row);
  for (const auto& row : d.items) i.addRow(row);
  i.setMaster(&h, {"ID"}, {"IDH"});
  inv->tmpl = report::readTemplate(kInvoiceTemplate);
  return inv;
}

}  // namespace ventor::bench

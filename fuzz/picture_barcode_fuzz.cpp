// Pictures and barcodes from package data of any bytes: the image is found in a blob and
// read (or refused), a barcode of any type encodes the data (or refuses it), and the page
// holding both is written as PDF, which reads the picture once more.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "report/output/pdf.h"
#include "report/pages/barcode.h"
#include "report/pages/picture.h"
#include "temp_dir.h"

using namespace ventor;
using namespace ventor::report;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  const auto type = static_cast<BarcodeType>(in.ConsumeIntegralInRange(0, static_cast<int>(BarcodeType::Aztec)));
  BarcodeOptions options;
  options.checksum = in.ConsumeBool();
  options.showText = in.ConsumeBool();
  options.rotation = 90 * in.ConsumeIntegralInRange(0, 3);
  options.qrErrorLevel = in.ConsumeIntegralInRange(0, 5);
  options.moduleWidth = in.ConsumeFloatingPointInRange(0.0f, 10.0f);
  PicturePlacement placement{in.ConsumeBool(), in.ConsumeBool(), in.ConsumeBool()};
  const RectF box{0, 0, in.ConsumeFloatingPointInRange(0.0f, 2000.0f), in.ConsumeFloatingPointInRange(0.0f, 2000.0f)};
  const std::string bytes = in.ConsumeRemainingBytesAsString();

  static const test::TempDir scratch;
  auto page = std::make_shared<PreparedPage>();
  page->widthMm = 210;
  page->heightMm = 297;
  std::string error;
  if (!addBarcode(*page, box, type, bytes.substr(0, 512), options, &error)) FUZZ_CHECK(!error.empty());
  ReportInfo info;
  (void)addPicture(*page, *info.pictures, box, bytes, placement);

  PdfOptions pdf;
  pdf.threads = 1;
  PdfWriter writer(scratch.path() + "page.pdf", pdf);
  writer.begin(info);
  writer.addPage(page);
  writer.finish(1);
  return 0;
}

// ventor_screenshots: pictures of the print manager's windows for the documentation, as a
// user sees them. Each picture is one line of the table below: how to open the window from a
// freshly started main window, and what to do in it before the picture is taken. A window
// that opens modally is pictured while it is open, then closed with Esc.
//
//   ventor_screenshots HOME OUTDIR SUFFIX
//
// HOME is copied first, so that the pictures never change the shipped home. scripts/
// screenshots.sh runs this under Xvfb at 96 and 144 dpi.
#include <utime.h>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDockWidget>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QLocalServer>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <cstdio>
#include <ctime>
#include <functional>
#include <memory>

#include "app/About.h"
#include "app/Form_SetVentor.h"
#include "app/app_main.h"
#include "app/hlavni.h"
#include "authoring/U_Web.h"
#include "designer/designer.h"
#include "designer/designer_window.h"
#include "designer/expression_editor.h"
#include "designer/format_editor.h"
#include "package/dm_FF.h"
#include "package/dm_FF_database.h"
#include "package/dm_fr.h"
#include "package/folders.h"
#include "package/globals.h"
#include "package/loader.h"
#include "platform/locale.h"
#include "platform/single_instance.h"
#include "platform/tool_channel.h"
#include "preview/find_bar.h"
#include "preview/preview_document.h"
#include "preview/preview_presenter.h"
#include "preview/preview_window.h"
#include "preview/thumbnails.h"
#include "resources/E_Message.h"
#include "resources/Form_MemoRead.h"
#include "resources/Form_Menu.h"
#include "resources/U_Mess.h"
#include "resources/menu_file.h"
#include "resources/message_windows.h"
#include "util/U_Registry.h"
#include "util/text_file.h"

using namespace ventor;
using app::TFormVentor;

namespace {

struct Shot {
  const char* name;
  std::vector<std::string> arguments;           // of the main window's run
  std::function<void(TFormVentor&)> open;       // nothing: the main window itself
  std::function<void(QWidget&)> prepare = {};   // on the window before the picture
  std::function<void(TFormVentor&)> before = {};  // on the main window once it is up
  const char* windowClass = nullptr;            // the modal window pictured, when not the first dialog
};

// The preview of the run: its window opens modally over the main window.
preview::WindowPreviewPresenter* thePreview = nullptr;

// Opens a demo package in the preview with the page view of the preview settings (0 many
// pages, 1 page width, 2 whole page); inWindow, when given, runs in the open preview.
void OpenPreview(TFormVentor& w, const char* package, int pages, bool thumbnails,
                 std::function<void(preview::PreviewWindow&)> inWindow = {}) {
  package::Globals().PagesChoice = pages;
  package::Globals().PreviewThumbnails = thumbnails;
  thePreview->onOpen = [inWindow](preview::PreviewWindow& p) {
    p.resize(1100, 760);
    if (inWindow) QTimer::singleShot(0, &p, [&p, inWindow] { inWindow(p); });
  };
  package::LoadPackage(*w.Loader(), package::Globals().packageDir, package, package::kLoadPreview);
  thePreview->onOpen = nullptr;
}

// Waits for the preview to come to a state; says so when it does not (the picture then shows
// what there is).
template <class F>
void WaitPreview(F done, const char* what) {
  if (!QTest::qWaitFor(done, 20000)) std::fprintf(stderr, "preview: %s did not happen\n", what);
}

// The preview once its report is prepared and the pages in view are drawn.
void PreviewReady(QWidget& w) {
  auto& p = static_cast<preview::PreviewWindow&>(w);
  WaitPreview([&] { return p.document() && !p.document()->filling(); }, "the fill's end");
  WaitPreview([&] {
    for (int page : p.view().visiblePages())
      if (!p.view().pageShown(page)) return false;
    return true;
  }, "drawing the pages in view");
  if (p.thumbnailDock().isVisible())
    WaitPreview([&] { return p.thumbnails().thumbnails().drawn(0); }, "the first thumbnail");
}

void Click(QAbstractButton* b) { QTest::mouseClick(b, Qt::LeftButton); }

// Packages of a working month in the package folder, and the package list on the user page.
void FillPackageList(TFormVentor& w) {
  const std::string dir = package::Globals().packageDir;
  const std::pair<const char*, int> packages[] = {
      {"faktura_2024_0815.brex", 0},  {"faktura_2024_0814.brex", 1}, {"dodaci_list_0412.brex", 1},
      {"upominka_0033.brex", 3},      {"cenik_zari.brex", 6},        {"faktura_2024_0801.brex", 9},
      {"vyuctovani_vodne_2024.brex", 15}, {"Pokladní doklad 17.brex", 22}, {"odberatele.brex", 29},
  };
  const std::string source = dir + "faktura.brex";
  for (const auto& [name, daysAgo] : packages) {
    const std::string file = dir + name;
    QFile::copy(QString::fromStdString(source), QString::fromStdString(file));
    const time_t when = std::time(nullptr) - static_cast<time_t>(daysAgo) * 86400;
    const utimbuf times{when, when};
    ::utime(file.c_str(), &times);
  }
  w.mmOpenClick();
  w.ZListBoxOpen->setCurrentRow(w.ZListBoxOpen->count() - 2);
}

// Selects the object of that name in the designer, or its band when `band` is set.
void DesignerSelect(QWidget& w, const char* name, bool band = false) {
  auto& window = static_cast<designer::DesignerWindow&>(w);
  const report::Template& t = window.document().tmpl();
  designer::Selection s;
  for (size_t b = 0; b < t.pages[0].bands.size(); ++b) {
    if (band && t.pages[0].bands[b].name == name) s.band = static_cast<int>(b);
    for (size_t i = 0; i < t.pages[0].bands[b].objects.size(); ++i)
      if (!band && t.pages[0].bands[b].objects[i].name == name) s.objects = {{0, static_cast<int>(b), static_cast<int>(i)}};
  }
  window.document().select(s);
  window.syncViews();
}

// The author's catalogue of the shipped home open on the author page, the definition of that
// row chosen (0 the invoice, 1 the example).
void OpenAuthorCatalogueAt(TFormVentor& w, int row) {
  w.Catalogue.CatalogueDir = "fr3_DAVoda";
  authoring::AuthorWindow& author = w;
  author.SetCatalogueCaption("DAVoda");
  author.LoadCatalogue(false);
  w.lbMenu->setCurrentRow(row);
}
void OpenAuthorCatalogue(TFormVentor& w) { OpenAuthorCatalogueAt(w, 1); }
void OpenAuthorInvoice(TFormVentor& w) { OpenAuthorCatalogueAt(w, 0); }

// The author's design of the invoice: the designer over the test tables.
void Design(TFormVentor& w) { w.sbDesignClick(); }

const Shot kShots[] = {
    {"main-user", {}, {}},
    {"main-author", {"/MOJE"}, {}},
    {"main-user-errors-mem", {"/ERRORS", "/MEM"}, {}},
    {"settings", {}, [](TFormVentor& w) { w.mmMoznosti->trigger(); }},
    {"about", {}, [](TFormVentor& w) { w.mmAbout->trigger(); }},
    {"about-thanks", {}, [](TFormVentor& w) { w.mmAbout->trigger(); },
     [](QWidget& d) { Click(static_cast<app::TFormAbout&>(d).ButtonDiky); }},
    {"computer", {}, [](TFormVentor& w) { w.mmPocitac->trigger(); }},
    {"printers", {}, [](TFormVentor& w) { w.mmTiskarna->trigger(); }},
    {"errors", {"/ERRORS"},
     [](TFormVentor& w) {
       package::Globals().LoadErrors = {"POLOZKY: pole CENA, hodnota \"12a\" nen\xED \xE8\xEDslo",
                                        "HLAVICKA: pole DATUM, hodnota \"31.02.2024\" nen\xED datum"};
       w.MarkErrorsCommands();
       Click(w.sbChyby);
     }},
    {"mail-tool-missing", {},
     [](TFormVentor& w) {
       // No mail program of the user's either: the box alone.
       const QByteArray path = qgetenv("PATH");
       qputenv("PATH", "/nonexistent");
       Click(w.sbMail);
       qputenv("PATH", path);
     },
     {}, FillPackageList},
    {"mail-tool-missing-offer", {},
     [](TFormVentor& w) {
       // xdg-email stands in for the user's mail program wherever the machine has none.
       QTemporaryDir bin;
       QFile xdgEmail(bin.path() + QStringLiteral("/xdg-email"));
       xdgEmail.open(QIODevice::WriteOnly);
       xdgEmail.write("#!/bin/sh\n");
       xdgEmail.close();
       xdgEmail.setPermissions(QFile::ReadOwner | QFile::ExeOwner);
       const QByteArray path = qgetenv("PATH");
       qputenv("PATH", bin.path().toUtf8());
       Click(w.sbMail);
       qputenv("PATH", path);
     },
     {}, FillPackageList},
    {"web-tool-missing", {}, [](TFormVentor& w) { w.mmUpgradeWebClick(); }},
    {"web-tool-busy", {},
     [](TFormVentor& w) {
       QLocalServer tool;
       const QString socket = QString::fromStdString(platform::ToolSocketPath(
           platform::PrivateRuntimeDir().value_or("/tmp/"), authoring::kWebToolWindowClass));
       QLocalServer::removeServer(socket);
       tool.listen(socket);
       w.mmUpgradeWebClick();
     }},
    {"web-no-folder", {},
     [](TFormVentor& w) {
       // The tool is installed (a program that does nothing), but a file stands where the
       // download folder should be.
       const QString dir = QString::fromStdString(package::Globals().dataDir);
       QFile blocking(dir + QStringLiteral("stahovani"));
       blocking.open(QIODevice::WriteOnly);
       blocking.close();
       QFile::link(QStringLiteral("/bin/true"), dir + QStringLiteral("vIru"));
       util::RegKeyWriteString(util::HKEY_CURRENT_USER, "Software\\DUNO\\vIru", "InstallPath", dir.toStdString());
       w.mmUpgradeWebClick();
       util::RegKeyWriteString(util::HKEY_CURRENT_USER, "Software\\DUNO\\vIru", "InstallPath", "");
       QFile::remove(dir + QStringLiteral("vIru"));
       blocking.remove();
     }},
    {"main-user-list", {}, {}, {}, FillPackageList},
    {"delete-menu", {}, [](TFormVentor& w) { w.mmSeznamDeleteClick(); }, {},
     [](TFormVentor& w) {
       FillPackageList(w);
       package::Globals().DeleteOne = false;
       package::Globals().DeleteByDate = true;
     }},
    {"install-question", {},
     [](TFormVentor& w) {
       util::RegSection.clear();
       util::SettingString("InstallPath", "/opt/ventor", 1);
       Click(w.sbKonec);
     }},
    {"instance-not-answering", {},
     [](TFormVentor&) { app::AfterClaim(platform::SingleInstance::Claim::OtherNotAnswering); }},
    {"message-box", {},
     [](TFormVentor&) { resources::ShowMessageKey("NoFile", {"faktura_2024_0815.brex"}, resources::MB_ICONWARNING); }},
    {"memo-read", {},
     [](TFormVentor& w) {
       resources::ShowMemoRead(w.x() + 5, w.y() + 20, QStringLiteral("Seznam chyb"),
                               QStringLiteral("POLOZKY: pole CENA, hodnota \"12a\" není číslo\r\n"
                                              "POLOZKY: pole MNOZSTVI, hodnota \"1,5,0\" není číslo\r\n"
                                              "HLAVICKA: pole DATUM, hodnota \"31.02.2024\" není datum\r\n"));
     }},
    {"progress", {},
     [](TFormVentor&) {
       resources::ShowMess2("Vytvoření náhledu", 100, 40);
       for (int i = 0; i < 62; ++i) resources::StepMess();
     }},
    {"author-catalogue", {"/MOJE"}, {}, {}, OpenAuthorCatalogue},
    {"author-catalogue-menu", {"/MOJE"}, [](TFormVentor& w) { w.mmOpenfr3Click(); }},
    {"author-definition-editor", {"/MOJE"}, [](TFormVentor& w) { w.mmEditClick(); }, {}, OpenAuthorCatalogue},
    {"author-designer", {"/MOJE"}, [](TFormVentor& w) { w.sbDesignClick(); }, {}, OpenAuthorCatalogue},
    {"preview-whole-page", {}, [](TFormVentor& w) { OpenPreview(w, "cenik.brex", 2, false); }, PreviewReady, {},
     "ventor::preview::PreviewWindow"},
    {"preview-page-width", {}, [](TFormVentor& w) { OpenPreview(w, "faktura.brex", 1, false); }, PreviewReady, {},
     "ventor::preview::PreviewWindow"},
    {"preview-many-pages", {}, [](TFormVentor& w) { OpenPreview(w, "faktura.brex", 0, false); }, PreviewReady, {},
     "ventor::preview::PreviewWindow"},
    {"preview-thumbnails", {}, [](TFormVentor& w) { OpenPreview(w, "faktura.brex", 2, true); }, PreviewReady, {},
     "ventor::preview::PreviewWindow"},
    {"preview-find", {},
     [](TFormVentor& w) {
       OpenPreview(w, "faktura.brex", 1, false, [](preview::PreviewWindow& p) {
         // Once the whole report is there (the picture waits for the match meanwhile).
         auto find = [&p] {
           p.findBar().open();
           p.findBar().edit()->setText(QStringLiteral("celkem"));
           p.findNext();
         };
         if (p.document() && p.document()->filling())
           QObject::connect(p.document(), &preview::PreviewDocument::fillEnded, &p, find);
         else
           find();
       });
     },
     [](QWidget& w) {
       auto& p = static_cast<preview::PreviewWindow&>(w);
       WaitPreview([&] {
         return p.findBar().isVisible() && !p.findBar().stopButton()->isVisible() &&
                p.findBar().status()->text().startsWith(QStringLiteral("Nalezeno"));
       }, "the find's match");
       PreviewReady(w);
     },
     {}, "ventor::preview::PreviewWindow"},
    {"print-dialog", {},
     [](TFormVentor& w) {
       OpenPreview(w, "faktura.brex", 2, false, [](preview::PreviewWindow& p) {
         WaitPreview([&] { return p.printAction->isEnabled(); }, "printing enabled");
         p.print();
         p.close();
       });
     },
     {}, {}, "QPrintDialog"},
    {"export-pdf-dialog", {},
     [](TFormVentor& w) {
       OpenPreview(w, "faktura.brex", 2, false, [](preview::PreviewWindow& p) {
         WaitPreview([&] { return p.printAction->isEnabled(); }, "printing enabled");
         p.exportTo(package::ExportFormat::Pdf);
         p.close();
       });
     },
     {}, {}, "ventor::preview::ExportDialog"},
    {"export-csv-dialog", {},
     [](TFormVentor& w) {
       OpenPreview(w, "faktura.brex", 2, false, [](preview::PreviewWindow& p) {
         WaitPreview([&] { return p.printAction->isEnabled(); }, "printing enabled");
         p.exportTo(package::ExportFormat::Csv);
         p.close();
       });
     },
     {}, {}, "ventor::preview::ExportDialog"},
    {"page-setup-dialog", {},
     [](TFormVentor& w) {
       OpenPreview(w, "faktura.brex", 2, false, [](preview::PreviewWindow& p) {
         WaitPreview([&] { return p.pageSetupAction->isEnabled(); }, "page setup enabled");
         p.pageSetup();
         p.close();
       });
     },
     {}, {}, "ventor::preview::PageSetupDialog"},
    {"menu", {},
     [](TFormVentor&) {
       const resources::MenuSection m =
           resources::LoadMenuSection("DeleteFile", package::Globals().resourceDir + "menu.src");
       int value = 0;
       std::string chosen;
       resources::ShowMenu(0, 0, "", m.caption, m.items, value, chosen);
     }},
    {"designer", {"/MOJE"}, Design, [](QWidget& w) { DesignerSelect(w, "Mn"); }, OpenAuthorInvoice},
    {"designer-derived", {},
     [](TFormVentor& w) {
       // A copy of the invoice derived from it: the invoice's parts locked, a note of its own.
       const std::string path = util::IncludeTrailingSlash(package::Globals().programDir) + "fr3_DAVoda/kopie.fr3";
       util::WriteFileAtomic(path,
                             "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
                             "<inherited ParentReport=\"faktura.fr3\">\r\n"
                             "  <inherited Name=\"Page1\">\r\n"
                             "    <inherited Name=\"PageFooter1\">\r\n"
                             "      <TfrxMemoView Name=\"Kopie\" Left=\"0\" Top=\"4\" Width=\"250\" Height=\"18\" "
                             "Font.Height=\"-13\" Font.Style=\"1\" ParentFont=\"False\" Text=\"KOPIE pro účetnictví\"/>\r\n"
                             "    </inherited>\r\n  </inherited>\r\n</inherited>\r\n");
       designer::OpenDesigner(&w, path, nullptr);
     },
     [](QWidget& w) { DesignerSelect(w, "Mn"); }},
    {"designer-band", {"/MOJE"}, Design, [](QWidget& w) { DesignerSelect(w, "DetailData1", true); }, OpenAuthorInvoice},
    {"designer-check", {"/MOJE"}, Design,
     [](QWidget& w) {
       auto& window = static_cast<designer::DesignerWindow&>(w);
       window.runCheck();
       DesignerSelect(w, "Udaje2");
     },
     OpenAuthorInvoice},
    {"designer-expression", {"/MOJE"},
     [](TFormVentor& w) {
       // The test tables as the author's design opens them.
       package::Globals().tempPackageDir = package::Globals().programDir + "data/";
       w.Loader()->database.RestartDatabase();
       w.ShowDefinition(true);
       w.Loader()->pool.OpenDatasets(true);
       const report::Template t = report::readTemplateFile(package::Globals().programDir + "fr3_DAVoda/faktura.fr3");
       const designer::DataCatalog catalog = designer::DataCatalog::build(t, &w.Loader()->pool);
       designer::ExpressionEditor editor(t, catalog, true, &w);
       editor.setText(QString::fromStdString(t.pages[0].bands[1].objects[4].memo()->text));
       editor.exec();
     },
     {},
     OpenAuthorInvoice},
    {"designer-format", {},
     [](TFormVentor& w) {
       designer::FormatEditor editor({report::FormatKind::Numeric, "%2.2m", ",", ""}, &w);
       editor.exec();
     }},
};

// The picture of a top-level window with a plain title bar drawn above it, as there is no
// window manager to draw one under Xvfb.
QImage Picture(QWidget& w) {
  QPixmap body = w.grab();
  const qreal dpr = body.devicePixelRatio();
  body.setDevicePixelRatio(1.0);  // drawn pixel for pixel
  const int bar = static_cast<int>(24 * dpr);
  QImage image(body.width(), body.height() + bar, QImage::Format_RGB32);
  image.fill(QColor(0x2f, 0x4f, 0x86));
  QPainter p(&image);
  QFont f = w.font();
  f.setBold(true);
  f.setPixelSize(static_cast<int>(13 * dpr));
  p.setFont(f);
  p.setPen(Qt::white);
  const QIcon icon = w.windowIcon();
  const int iconSize = static_cast<int>(16 * dpr);
  p.drawPixmap(static_cast<int>(4 * dpr), (bar - iconSize) / 2, icon.pixmap(iconSize, iconSize));
  // A title wider than the window is cut with an ellipsis, as window managers do.
  const QRect title(static_cast<int>(26 * dpr), 0, image.width() - static_cast<int>(30 * dpr), bar);
  p.drawText(title, Qt::AlignVCenter, p.fontMetrics().elidedText(w.windowTitle(), Qt::ElideRight, title.width()));
  p.drawPixmap(0, bar, body);
  return image;
}

bool Save(QWidget& w, const QString& file) {
  const bool ok = Picture(w).save(file, "PNG");
  std::printf("%s %s\n", ok ? "uloženo" : "NELZE ULOŽIT", qPrintable(file));
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "Použití: ventor_screenshots HOME OUTDIR SUFFIX\n");
    return 2;
  }
  QTemporaryDir work;
  qputenv("VENTOR_REGISTRY_DIR", (work.path() + QStringLiteral("/registry")).toUtf8());
  QApplication qapp(argc, argv);
  Q_INIT_RESOURCE(ventor);
  QApplication::setWindowIcon(QIcon(QStringLiteral(":/ventor.svg")));
  const QString home = work.path() + QStringLiteral("/home");
  if (QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-r"), QString::fromLocal8Bit(argv[1]), home}) != 0) return 1;
  const QString out = QString::fromLocal8Bit(argv[2]);
  const QString suffix = QString::fromLocal8Bit(argv[3]);
  QDir().mkpath(out);
  platform::PublishLocale(platform::InitLocale("cs_CZ"));
  resources::InstallWindowPresenters();
  preview::TranslateQtDialogs();

  int failed = 0;
  for (const Shot& shot : kShots) {
    package::Globals() = package::ProgramState();
    package::TdmFFdatabase database;
    package::TdmFF pool{database};
    package::TdmFR fr;
    preview::WindowPreviewPresenter presenter;
    thePreview = &presenter;
    app::StartContext context;
    context.layout = package::FolderLayoutFor(package::ResolveProgramDir(home.toStdString()));
    context.arguments = shot.arguments;
    context.database = &database;
    context.pool = &pool;
    context.fr = &fr;
    context.preview = &presenter;
    auto window = std::make_unique<TFormVentor>(context);
    presenter.setParentWindow(window.get());
    app::TFormAbout about(window.get());
    app::TFormSetVentor settings(window.get());
    window->SetDialogs(&about, &settings);
    bool activated = false;
    QObject::connect(window.get(), &TFormVentor::activatedFirst, [&] { activated = true; });
    window->show();
    if (!QTest::qWaitFor([&] { return activated; }, 5000)) std::fprintf(stderr, "%s: no activation\n", shot.name);
    if (shot.before) shot.before(*window);
    const QString file = QStringLiteral("%1/%2-%3.png").arg(out, QString::fromLatin1(shot.name), suffix);
    if (!shot.open) {
      failed += !Save(*window, file);
      continue;
    }
    bool taken = false, opened = false;
    std::function<void()> poll = [&] {
      // A dialog is pictured inside its own event loop; a window that does not wait (the
      // progress window) once the work that fills it has returned.
      QWidget* modal = QApplication::activeModalWidget();
      const bool wanted = shot.windowClass ? modal && modal->inherits(shot.windowClass)
                                           : modal && (qobject_cast<QDialog*>(modal) || opened);
      if (!wanted) {
        QTimer::singleShot(20, poll);
        return;
      }
      if (shot.prepare) shot.prepare(*modal);
      QApplication::processEvents();
      taken = Save(*modal, file);
      QTest::keyClick(modal, Qt::Key_Escape);
      // The preview's Esc closes its find bar first.
      if (auto* p = qobject_cast<preview::PreviewWindow*>(modal); p && p->isVisible()) p->close();
    };
    QTimer::singleShot(0, poll);
    shot.open(*window);
    opened = true;
    if (!QTest::qWaitFor([&] { return taken; }, 5000)) std::fprintf(stderr, "%s: no window\n", shot.name);
    failed += !taken;
    resources::CloseMess();  // a progress window is not closed by Esc
  }
  return failed == 0 ? 0 : 1;
}

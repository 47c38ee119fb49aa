#include "app/app_main.h"

#include <QApplication>
#include <QIcon>

#include <cstdio>
#include <string>
#include <vector>

#include "app/About.h"
#include "app/AboutComputer.h"
#include "app/Form_SetVentor.h"
#include "app/hlavni.h"
#include "app/wine_bridge.h"
#include "package/dm_FF.h"
#include "package/dm_FF_database.h"
#include "package/dm_fr.h"
#include "package/folders.h"
#include "package/globals.h"
#include "platform/locale.h"
#include "preview/preview_presenter.h"
#include "resources/message_windows.h"
#include "resources/presenter.h"
#include "util/U_Win.h"
#include "util/XFiles.h"
#include "util/cp1250.h"

// The icon and other resources live in the static library; the program has to ask for them.
static void InitResources() { Q_INIT_RESOURCE(ventor); }

namespace ventor::app {

const char* const kNotAnsweringText =
    "Tiskový manažer Ventor už běží, ale do dvou sekund neodpověděl.\n\n"
    "Druhé okno nad stejnými daty se neotevře. Počkejte, až se běžící program vzpamatuje, "
    "nebo jej ukončete (například ve správci úloh) a spusťte Ventor znovu.";

namespace {

// Under a window the application leaves its event loop when control returns to it.
class QtApplication : public package::Application {
 public:
  void Terminate() override { QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection); }
};

}  // namespace

int AfterClaim(platform::SingleInstance::Claim claim) {
  switch (claim) {
    case platform::SingleInstance::Claim::First: return -1;
    case platform::SingleInstance::Claim::OtherActivated: return kExitOk;
    case platform::SingleInstance::Claim::OtherNotAnswering:
      std::fprintf(stderr, "ventor: %s\n", kNotAnsweringText);
      resources::CurrentMessagePresenter().ShowBox(kProgramCaption, kNotAnsweringText,
                                                   resources::MB_ICONWARNING);
      return kExitOtherNotAnswering;
  }
  return -1;
}

int RunVentor(int argc, char** argv) {
  const ProgramArguments arguments = ParseProgramArguments(std::vector<std::string>(argv, argv + argc));
  if (arguments.help) {
    std::fputs(UsageText(), stdout);
    return kExitOk;
  }
  if (arguments.version) {
    std::printf("ventor %s\n", util::Cp1250ToUtf8(util::TXFileVersion().GetVersionString("FileVersion")).c_str());
    return kExitOk;
  }
  QApplication app(argc, argv);
  InitResources();
  QApplication::setApplicationName(QStringLiteral("Ventor"));
  QApplication::setDesktopFileName(QStringLiteral("ventor"));
  QApplication::setWindowIcon(QIcon(QStringLiteral(":/ventor.svg")));
  preview::TranslateQtDialogs();
  // Unattended runs (scripts, tests, benchmarks) keep the console's presenters: a box then
  // goes to standard error and waits for nobody; so does a preview.
  const bool unattended = qgetenv("VENTOR_MESSAGES") == "console";
  if (!unattended) resources::InstallWindowPresenters();

  // Before anything else: one instance per user and program folder.
  const std::string programDir = package::ResolveProgramDir(arguments.home);
  const std::optional<std::string> runtimeDir = platform::PrivateRuntimeDir();
  platform::SingleInstance instance(
      runtimeDir ? QString::fromStdString(platform::InstanceSocketPath(*runtimeDir, programDir)) : QString());
  if (const int code = AfterClaim(instance.claim()); code >= 0) return code;

  platform::PublishLocale(platform::InitLocale());
  QtApplication application;
  package::SetApplication(&application);

  package::TdmFFdatabase database;
  package::TdmFR fr;
  package::TdmFF pool{database};
  preview::WindowPreviewPresenter previewWindow;
  package::HeadlessPreviewPresenter headlessPreview;
  package::PreviewPresenter& preview =
      unattended ? static_cast<package::PreviewPresenter&>(headlessPreview) : previewWindow;
  StartContext context;
  context.layout = package::FolderLayoutFor(programDir);
  context.arguments = arguments.all;
  context.packages = arguments.packages;
  context.database = &database;
  context.pool = &pool;
  context.fr = &fr;
  context.preview = &preview;
  TFormVentor form(context);
  previewWindow.setParentWindow(&form);
  TFormAbout about(&form);
  TFormSetVentor settings(&form);
  form.SetDialogs(&about, &settings);
  QObject::connect(&instance, &platform::SingleInstance::activateRequested, &form,
                   [&form] { util::BringToForeground(&form); });
  instance.setNoticeHandler([&form](uint32_t command, const QByteArray& record,
                                    platform::SingleInstance::NoticeReply reply) {
    return form.WMCopyData(command, record, std::move(reply));
  });
  // Windows source programs under Wine reach the window through the bridge (the settings are
  // read once the window has made them available).
  WineBridge bridge;
  const std::string winePrefix = WinePrefixSetting();
  if (!winePrefix.empty() && instance.listening() && !bridge.Start(winePrefix, instance.socketPath().toStdString(), programDir))
    std::fprintf(stderr, "ventor: můstek pro programy ve Wine nelze spustit (prefix %s, wine, ventorctl a "
                 "ventor-wine-bridge.exe musí existovat).\n", winePrefix.c_str());
  if (!arguments.screenshot.empty()) {
    // Once the first activation has run (it is queued when the window is shown).
    QObject::connect(&form, &TFormVentor::activatedFirst, &form, [&form, &arguments] {
      const bool saved = form.grab().save(QString::fromStdString(arguments.screenshot), "PNG");
      std::printf(saved ? "Obrázek hlavního okna: %s\n" : "Obrázek hlavního okna nelze uložit do %s\n",
                  arguments.screenshot.c_str());
      std::fflush(stdout);
      package::RequestTerminate();
    }, Qt::QueuedConnection);
  }
  form.show();
  const int code = app.exec();
  package::SetApplication(nullptr);
  return code;
}

}  // namespace ventor::app

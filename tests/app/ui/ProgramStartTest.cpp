// The program as the run command starts it: the built executable, offscreen, with settings of a
// user who has accepted the terms, seen this version's release notes and switched off the demo
// at start-up (each of them would wait for an answer in a dialog). Told by
// SKIVORA_EXIT_WHEN_SHOWN to close its window once it has been shown, it starts, shows the
// window, shuts down the normal way (the settings file is written) and exits with status 0.
#include "document/Options.h"
#include "support/HangGuard.h"
#include "support/TestEnvironment.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <gtest/gtest.h>
#include <string>

namespace {

namespace fs = std::filesystem;

TEST(Program, StartsShowsItsWindowAndExitsCleanlyOffscreen)
{
  const fs::path home = skivora::test::makeScratchFolder("program-start");
  const fs::path settings = home / "config" / "skivora" / "sk_options.ini";
  fs::create_directories(settings.parent_path());
  fs::create_directories(home / "documents");
  skivora::test::writeFileBytes(settings, std::string("[Version]\nAppVersion=") + skivora::kAppVersion +
                                              "\nLastLicVer=" + skivora::kCurrentLicenseVersion +
                                              "\n[Demo]\nLoadAtStartup=0\n");

  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("QT_QPA_PLATFORM", "offscreen");
  env.insert("SKIVORA_EXIT_WHEN_SHOWN", "1");
  env.insert("HOME", QString::fromStdString(home.string()));
  env.insert("XDG_CONFIG_HOME", QString::fromStdString((home / "config").string()));
  env.insert("XDG_DOCUMENTS_DIR", QString::fromStdString((home / "documents").string()));
  QProcess program;
  program.setProcessEnvironment(env);
  program.setProcessChannelMode(QProcess::MergedChannels);
  program.start(SKIVORA_EXECUTABLE, {});
  // However loaded the machine, the program starts, shows its window and closes: only a hang
  // reaches the guard.
  ASSERT_TRUE(program.waitForStarted(skivora::test::kHangGuardMs)) << program.errorString().toStdString();
  const bool finished = program.waitForFinished(skivora::test::kHangGuardMs);
  if (!finished) program.kill();
  ASSERT_TRUE(finished) << "the window did not close after it was shown";
  EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(program.exitCode(), 0) << program.readAll().toStdString();
  // Shut-down wrote the whole settings file.
  EXPECT_NE(skivora::test::readFileBytes(settings).find("PinSidebar="), std::string::npos);
}

} // namespace

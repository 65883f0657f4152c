#pragma once
// Points both settings scopes at a fresh temporary folder for one test, so
// each test starts with an empty registry and leaves nothing behind.

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

class TempRegistry : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir_.filePath("user"));
    QSettings::setPath(QSettings::IniFormat, QSettings::SystemScope, dir_.filePath("system"));
  }
  void TearDown() override {
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, QDir::current().filePath("settings/user"));
    QSettings::setPath(QSettings::IniFormat, QSettings::SystemScope, QDir::current().filePath("settings/system"));
  }
  // The machine root as a user without administrator rights sees it: its
  // folder lies below a plain file, which not even root can write through.
  void MakeMachineRootUnwritable() {
    QFile plain(dir_.filePath("plain"));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    QSettings::setPath(QSettings::IniFormat, QSettings::SystemScope, dir_.filePath("plain/system"));
  }
  QString MachineFile() const { return dir_.filePath("system/winreg/HKEY_LOCAL_MACHINE.ini"); }
  QString UserFile() const { return dir_.filePath("user/winreg/HKEY_CURRENT_USER.ini"); }

  QTemporaryDir dir_;
};

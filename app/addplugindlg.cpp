/*
 * Runs the add-plug-in dialog. The category starts as the program category or the new-products
 * one, depending on g_appState.m_bPickProgram. Browse fills the file field through a file chooser.
 * OK checks both fields, then Copy places the file; a non-empty result becomes m_strTarget and the
 * dialog ends with OK. Copy refuses unusable names, anything that is not a file, files the scan
 * would skip, and targets that already exist.
 */
#include "app/addplugindlg.h"

#include "app/apptexts.h"
#include "app/plugindescriptor.h"
#include "app/pluginscan.h"
#include "link/appstate.h"
#include "print/filechoice.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

void Inform(QWidget* parent, const LangPair& text) {
  plat::win::MessageBox(parent, Text(text), Text(apptext::kInfoCaption), plat::win::kBoxIconInformation);
}

}  // namespace

CAddPluginDlg::CAddPluginDlg(QWidget* parent) : Dialog(IDD, parent) {
  // Only the value 1 means program picking; any other value keeps the plug-in category.
  m_strCategory =
      g_appState.m_bPickProgram == 1 ? QString::fromLatin1(kProgramCategory) : QString::fromUtf8(plugins::kNewProducts);
}

void CAddPluginDlg::DoDataExchange(plat::dlg::DataExchange& dx) {
  plat::dlg::DdxText(dx, IDC_CATEGORY, m_strCategory);
  plat::dlg::DdxText(dx, IDC_FILE, m_strFile);
}

const plat::dlg::MessageMap& CAddPluginDlg::GetMessageMap() const {
  using M = plat::dlg::Map<CAddPluginDlg>;
  static const plat::dlg::MessageMap map{M::Clicked(IDC_BROWSE, &CAddPluginDlg::OnBrowse)};
  return map;
}

void CAddPluginDlg::OnBrowse() {
  // Reads the typed path first so the chooser opens at what the operator entered; a failed
  // exchange leaves the dialog as it is.
  if (!UpdateData(true)) return;
  FileDialogCall call;
  call.open = true;
  call.initialPath = m_strFile;
  // Programs here are executable files of any name.
  call.filter =
      g_appState.m_bPickProgram == 1 ? QStringLiteral("Exe files(*)|*||") : QStringLiteral("plug files(*.plg)|*.plg||");
  call.overwritePrompt = true;
  const std::optional<QString> path = ChooseFile(call, this);
  if (!path) return;
  m_strFile = *path;
  UpdateData(false);
}

void CAddPluginDlg::OnOK() {
  if (!UpdateData(true)) return;
  if (m_strFile.isEmpty() || m_strCategory.isEmpty()) {
    Inform(this, apptext::kAddMissingFields);
    return;
  }
  m_strTarget = Copy();
  if (m_strTarget.isEmpty()) {
    Inform(this, apptext::kAddFailed);
    return;
  }
  EndDialog(plat::win::kIdOk);
}

QString CAddPluginDlg::Copy() {
  const QString name = plugins::FileNameOfPath(m_strFile);
  // Both parts become path components below, so a name or category that is not a plain file name
  // is refused before any folder is made.
  if (!plugins::IsPlainFileName(name) || !plugins::IsPlainFileName(m_strCategory)) return {};
  const QFileInfo source(m_strFile);
  if (!source.isFile()) return {};
  // What would only be skipped by the next scan is refused now, before
  // anything lands in the folder.
  if (g_appState.m_bPickProgram == 1 ? !plugins::IsProgramFile(source)
                                     : !plugins::ReadUsableDescriptor(source.filePath()))
    return {};
  const QString folder =
      g_appState.m_szAppDir + QLatin1Char('/') + QLatin1String(plugins::kFolder) + QLatin1Char('/') + m_strCategory;
  if (!QDir().mkpath(folder)) return {};
  const QString target = folder + QLatin1Char('/') + name;
  // QFile::copy refuses an existing target too; a dangling link is one.
  if (QFileInfo(target).exists() || QFileInfo(target).isSymLink()) return {};
  return QFile::copy(source.filePath(), target) ? target : QString();
}

#pragma once
// The kinds of save the save-kill campaign kills, and the names of the files
// each works on: shared by the campaign and the program it kills.

#include <QString>
#include <QStringList>

namespace tes::test::savekill {

inline const QString kMolecule = QStringLiteral("molecule");  // the molecule editor's save
inline const QString kClose = QStringLiteral("close");        // Close Current Model (icons stored), Open
inline const QString kNew = QStringLiteral("new");            // New, to a fresh name and over a file
inline const QString kSaveAs = QStringLiteral("saveas");      // Save As, to a fresh name and over a file
inline const QString kUpgrade = QStringLiteral("upgrade");    // Open of an older file: copy aside, upgrade
inline const QString kExport = QStringLiteral("export");      // the export dialog's SBML file
inline const QString kLinked = QStringLiteral("linked");      // the molecule editor's save, the model opened through a link
inline QStringList allKinds() { return {kMolecule, kClose, kNew, kSaveAs, kUpgrade, kExport, kLinked}; }

inline const QString kModelFile = QStringLiteral("model.dbf");
inline const QString kExportFile = QStringLiteral("export.sbml");
// The file the link kModelFile points to, in the linked kind.
inline const QString kLinkTarget = QStringLiteral("target.dbf");
inline const QString kMoleculeName = QStringLiteral("KILL");
constexpr int kOlderFiles = 40;

// The n-th save's full name of the molecule.
inline QString fullName(int n) { return QStringLiteral("v%1").arg(n); }
// Odd saves go to a fresh name, even ones over the same file.
inline QString newModelName(int n) {
  return n % 2 ? QStringLiteral("fresh%1.dbf").arg(n) : QStringLiteral("again.dbf");
}
inline QString copyName(int n) { return n % 2 ? QStringLiteral("copy%1.dbf").arg(n) : QStringLiteral("again.dbf"); }
inline QString olderName(int n) { return QStringLiteral("older%1.dbf").arg(n); }

}  // namespace tes::test::savekill

// A name another program stored as a blob of UTF-8 is the text it holds:
// every list and tree that shows names shows it as it shows the same name
// stored as text, whole up to 200 characters and else its first 200
// followed by "…", cut between characters, with its length in characters in
// the row's tool tip.
#include "modeler/browser/tes_side_cpx_alias.h"
#include "modeler/browser/tes_side_cpx_tree.h"
#include "modeler/browser/tes_side_list_template.h"
#include "modeler/browser/tes_side_mli.h"
#include "modeler/entities/sdc.h"
#include "modeler/tests/summary_fixture.h"

#include <QAbstractItemModel>
#include <QComboBox>
#include <QTableView>
#include <QTreeView>

#include <functional>
#include <string>

namespace {

const QString kFourBytes = QString::fromUcs4(U"\U0001F600");  // four bytes in UTF-8, two UTF-16 units
const QString kStem(199, QLatin1Char('a'));

struct StoredName {
  const char* what;
  QString name;
  QString shown;       // as the rows show it
  QString lengthNote;  // in the tool tip of a shortened row; none where whole
};
const StoredName kNames[] = {
    {"200 characters, the last of four bytes", kStem + kFourBytes, kStem + kFourBytes, QString()},
    {"201 characters, the 200th of four bytes", kStem + kFourBytes + "b", kStem + kFourBytes + QChar(0x2026),
     "The name has 201 characters"},
};

// Every name column the lists read, in every row of the summary's model.
const std::pair<const char*, const char*> kNameColumns[] = {
    {"mol", "shortName"}, {"mol", "fullName"},      {"bst", "shortName"}, {"mli", "shortName"},
    {"mli", "fullName"},  {"cpx", "shortName"},     {"cpx", "fullName"},  {"cpxAlias", "alias"},
    {"trn", "shortName"}, {"cxi", "shortName"},     {"cad", "shortName"},
};

// The name as an SQL literal: a text, or a blob of its UTF-8 bytes.
QString literal(const QString& name, bool blob) {
  return blob ? QStringLiteral("X'%1'").arg(QString::fromLatin1(name.toUtf8().toHex())) : "'" + name + "'";
}

// A row's text and tool tip.
struct Row {
  QString text, toolTip;
};

QList<Row> rowsOf(const QAbstractItemModel* model) {
  QList<Row> rows;
  if (!model) return rows;
  std::function<void(const QModelIndex&)> walk = [&](const QModelIndex& parent) {
    for (int r = 0; r < model->rowCount(parent); ++r)
      for (int c = 0; c < model->columnCount(parent); ++c) {
        const QModelIndex index = model->index(r, c, parent);
        rows.append({index.data(Qt::DisplayRole).toString(), index.data(Qt::ToolTipRole).toString()});
        walk(index);
      }
  };
  walk(QModelIndex());
  return rows;
}

// Each name a row shows: a run of the test names' characters (and of what
// a cut in bytes would leave) starting with their stem.
QStringList namesIn(const QString& text) {
  QStringList names;
  const QString start = kStem.left(20);
  for (int at = text.indexOf(start); at >= 0; at = text.indexOf(start, at)) {
    int end = at;
    while (end < text.size() && (text.at(end) == 'a' || text.at(end) == 'b' || text.at(end).isSurrogate() ||
                                 text.at(end) == QChar(0x2026) || text.at(end) == QChar::ReplacementCharacter))
      ++end;
    names << text.mid(at, end - at);
    at = end;
  }
  return names;
}

class StoredNameBytes : public tes::test::SummaryTest {
 protected:
  void storeNames(const QString& name, bool blob) {
    for (const auto& [table, column] : kNameColumns)
      ASSERT_TRUE(model.exec(QStringLiteral("update %1 set %2 = %3")
                                 .arg(QLatin1String(table), QLatin1String(column), literal(name, blob))));
  }
};

TEST_F(StoredNameBytes, EveryListShowsANameStoredAsBytesAsTheSameNameStoredAsText) {
  fillModel();
  struct View {
    const char* what;
    std::function<QList<Row>()> rows;
  };
  const View views[] = {
      {"molecule list",
       [] {
         TesSideMolList list;
         list.loadList(1);
         return rowsOf(list.findChild<QTableView*>(QStringLiteral("tableView"))->model());
       }},
      {"interactions of a molecule",
       [] {
         QList<Row> rows;
         TesSideMli list;
         list.setMolId(QStringLiteral("mol-000001"));
         for (int by : {1, 2}) {  // short name, full name
           list.findChild<QComboBox*>(QStringLiteral("comboBox"))->setCurrentIndex(by);
           list.loadMliList();
           rows << rowsOf(list.findChild<QTableView*>(QStringLiteral("tableView"))->model());
         }
         return rows;
       }},
      {"species tree",
       [] {
         QList<Row> rows;
         TesSideCpxTree tree;
         for (int by : {1, 2}) {
           tree.loadTree(by);
           rows << rowsOf(tree.findChild<QTreeView*>(QStringLiteral("treeView"))->model());
         }
         return rows;
       }},
      {"aliases and rules of a species",
       [] {
         TesSideCpxAlias panel(tesSdcType::cpx, nullptr);
         panel.loadCpx(QStringLiteral("cps-000003"), 1);
         return rowsOf(panel.treeModel());
       }},
      {"model summary",
       [this] {
         summary().refresh();
         return rowsOf(items());
       }},
  };
  for (const StoredName& stored : kNames) {
    for (bool blob : {false, true}) {
      storeNames(stored.name, blob);
      for (const View& view : views) {
        SCOPED_TRACE(std::string(view.what) + ", " + stored.what + (blob ? ", stored as a blob" : ", stored as text"));
        int shown = 0;
        for (const Row& row : view.rows()) {
          const QStringList names = namesIn(row.text);
          if (names.isEmpty()) continue;
          shown += names.size();
          for (const QString& name : names) EXPECT_EQ(name.toStdString(), stored.shown.toStdString());
          if (stored.lengthNote.isEmpty())
            EXPECT_FALSE(row.toolTip.contains("characters")) << row.toolTip.toStdString();
          else
            EXPECT_TRUE(row.toolTip.contains(stored.lengthNote)) << row.toolTip.toStdString();
        }
        EXPECT_GT(shown, 0);
      }
    }
  }
}

}  // namespace

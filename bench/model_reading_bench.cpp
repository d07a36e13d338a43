// The reading of a large model file: what Netwright's opening names of it
// (the notice's reading of every row) and Runwright's load of it, on a model
// of many complexes with their aliases, rules, drawings and icons as
// Netwright stores them. Each is measured in a fresh process: its first run,
// which a user meets, and the best of the runs after it.
//
//   model_reading_bench [--runs N] [complexes]   (default: 3 runs, 1000 complexes)

#include "common/c_numbers.h"
#include "modeldb/db/tes_db_sqlite_model.h"
#include "modeldb/db/transaction.h"
#include "modeldb/model/tes_model.h"
#include "modeldb/tests/support/temp_model_db.h"
#include "modeler/browser/model_values_notice.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QStringList>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <map>
#include <vector>

namespace {

// Molecule kinds, each with one component of two states and two sites: a
// complex is a chain of them, each bound from its site b to the next one's
// site a.
constexpr int kKinds = 8;

// The number is padded with zeros to six digits, so id("mol", 1) gives "mol-000001". Equal
// prefixes with different numbers therefore never collide.
QString id(const char* kind, int number) { return QStringLiteral("%1-%2").arg(QLatin1String(kind)).arg(number, 6, 10, QLatin1Char('0')); }
QString molecule(int kind) { return id("mol", kind + 1); }
// Two consecutive ids per kind, counted from 1: kind 3 has bst-000007 for site a (which 0) and
// bst-000008 for site b (which 1).
QString site(int kind, int which) { return id("bst", 2 * kind + which + 1); }

// The drawing of a complex as Netwright stores it: its molecules at their
// positions, each with its component and sites.
QString drawing(const QString& complex, const std::vector<int>& chain) {
  QString text = QStringLiteral("<!DOCTYPE doc>\n<schema>\n <cpx orvixId=\"%1\" sdcType=\"4\">\n"
                                "  <boundingRect h=\"40\" x=\"0\" w=\"%2\" y=\"0\"/>\n")
                     .arg(complex)
                     .arg(60 * chain.size());
  for (std::size_t i = 0; i < chain.size(); ++i) {
    const int kind = chain[i];
    // Molecules stand 60 apart and are 50 wide, so the third one spans x 120 to 170 inside the 180
    // of its complex's bounding box. The last arg call fills its three places in one pass.
    text += QStringLiteral("  <mol posIndex=\"%1\" orvixId=\"%2\" sdcType=\"2\">\n"
                           "   <boundingRect h=\"36\" x=\"%3\" w=\"50\" y=\"0\"/>\n"
                           "   <mcp posIndex=\"0\" orvixId=\"%4\" sdcType=\"1\">\n"
                           "    <boundingRect h=\"36\" x=\"0\" w=\"50\" y=\"0\"/>\n"
                           "    <bst posIndex=\"0\" orvixId=\"%5\" sdcType=\"0\"><boundingRect h=\"10\" x=\"1\" w=\"10\" y=\"-5\"/></bst>\n"
                           "    <bst posIndex=\"1\" orvixId=\"%6\" sdcType=\"0\"><boundingRect h=\"10\" x=\"30\" w=\"10\" y=\"-5\"/></bst>\n"
                           "   </mcp>\n  </mol>\n")
                .arg(i)
                .arg(molecule(kind))
                .arg(60 * i)
                .arg(id("mcp", kind + 1), site(kind, 0), site(kind, 1));
  }
  return text + QStringLiteral(" </cpx>\n</schema>\n");
}

// An alias's state code: every component left as the species has it, or the
// first molecule's component in state p.
QString stateCode(const std::vector<int>& chain, bool phosphorylated) {
  QString code = QStringLiteral("<cpx>");
  // Positions count from 1 here, while the drawing and the cpxMol rows count from 0. The states of
  // a component left alone are an empty string.
  for (std::size_t i = 0; i < chain.size(); ++i)
    code += QStringLiteral("<mol pos=\"%1\"><mcp pos=\"1\" states=\"%2\"/></mol>")
                .arg(i + 1)
                .arg(i == 0 && phosphorylated ? QStringLiteral("u(-);p") : QString());
  return code + QStringLiteral("</cpx>");
}

QByteArray picture(int width, int height) {
  QImage image(width, height, QImage::Format_ARGB32);
  image.fill(Qt::white);
  for (int x = 0; x < width; ++x) image.setPixel(x, height / 2, qRgb(40, 90, 160));
  QByteArray png;
  // The buffer writes straight into png, so the image is encoded in memory and no file is needed.
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return png;
}

// A map that places each molecule on the one at its own place: "0;1;2".
QString identityMap(std::size_t molecules) {
  QStringList entries;
  for (std::size_t i = 0; i < molecules; ++i) entries << QString::number(i);
  return entries.join(';');
}

// Writes the model of `complexes` chains; the number of icons written.
int writeModel(TesDbSqliteModel& db, int complexes) {
  // One transaction spans every insert of the model. Without it SQLite would commit each row on
  // its own, which is far slower for the many thousands of rows written here.
  tes::db::Transaction transaction(db.connection());
  // Binds the values in order to the question marks of the statement, so each list must follow the
  // column order of its SQL. Numbers are passed as strings too.
  const auto run = [&db](const QString& sql, const QStringList& values) {
    tes::db::Statement insert = db.statement(sql);
    for (const QString& value : values) insert.bind(value);
    return insert.run();
  };
  QStringList entities;  // "type\nid" of every entity with icons
  for (int kind = 0; kind < kKinds; ++kind) {
    const QString name = QString(QChar('A' + kind));
    run("insert into mol (orvixId, shortName, category, diffCoeff, memAssocStatus) values (?, ?, 'Other', '1', "
        "'Freely Diffusing')",
        {molecule(kind), name});
    run("insert into mcp (orvixId, molOrvixId, posIndex, shortName, location) values (?, ?, '0', 'c', '')",
        {id("mcp", kind + 1), molecule(kind)});
    // The state names u and p are the ones stateCode writes into an alias's code.
    run("insert into mcpState values (?, 'u', '0', '#c0c0c0')", {id("mcp", kind + 1)});
    run("insert into mcpState values (?, 'p', '1', '#e05a4f')", {id("mcp", kind + 1)});
    for (int which = 0; which < 2; ++which)
      run("insert into bst (orvixId, molOrvixId, mcpPosIndex, posIndex, shortName) values (?, ?, '0', ?, ?)",
          {site(kind, which), molecule(kind), QString::number(which), which == 0 ? "a" : "b"});
    entities << QStringLiteral("mol\n") + molecule(kind);
  }
  // One interaction for every ordered pair of kinds, a kind with itself included: 64 rows, each
  // from site b of the first to site a of the second, so each link a chain can have is covered. A
  // braced list is evaluated from left to right, so the id and the name get the same number.
  int interactions = 0;
  for (int from = 0; from < kKinds; ++from)
    for (int to = 0; to < kKinds; ++to)
      run("insert into mli (orvixId, shortName, mol1OrvixId, bst1OrvixId, mol2OrvixId, bst2OrvixId, orientation, "
          "assocRate, dissocRate) values (?, ?, ?, ?, ?, ?, 'no', '-1', '-1')",
          {id("mli", ++interactions), id("mli", interactions), molecule(from), site(from, 1), molecule(to), site(to, 0)});

  // The chains of one, two, three, ... molecules, in order, up to `complexes`.
  std::vector<std::vector<int>> chains;
  // There are 8 chains of one molecule, 64 of two and 512 of three, so 1000 complexes end with 416
  // chains of four. All shorter chains come before a longer one, and the rules below rely on it:
  // the parts of any chain in the list are in the list as well.
  for (int length = 1; static_cast<int>(chains.size()) < complexes; ++length) {
    std::vector<int> chain(static_cast<std::size_t>(length), 0);
    for (bool more = true; more && static_cast<int>(chains.size()) < complexes;) {
      chains.push_back(chain);
      more = false;
      // Counts up like an odometer in base kKinds, the last molecule fastest: {0, 7} wraps its
      // last place to 0 and carries into {1, 0}. When the first place wraps too, as after {7, 7},
      // more stays false and the next length begins.
      for (int i = length - 1; i >= 0 && !more; --i) {
        if (++chain[static_cast<std::size_t>(i)] < kKinds) more = true;
        else chain[static_cast<std::size_t>(i)] = 0;
      }
    }
  }
  // Holds the plain alias of each chain, the one without state p. The transformations and the
  // binding and decay rules look up their partners here.
  std::map<std::vector<int>, QString> aliasOfChain;
  int aliases = 0;
  for (std::size_t c = 0; c < chains.size(); ++c) {
    const std::vector<int>& chain = chains[c];
    // The prefixes are easily confused: a complex has a cps id, while its aliases have the cpx ids
    // made below.
    const QString complex = id("cps", static_cast<int>(c) + 1);
    QStringList names;
    for (int kind : chain) names << QString(QChar('A' + kind));
    run("insert into cpx (orvixId, shortName, states, graphicsInfo) values (?, ?, '', ?)",
        {complex, names.join(':'), drawing(complex, chain)});
    // A chain of n molecules gets n cpxMol rows and n - 1 bonds, each from site b of a molecule to
    // site a of the next.
    for (std::size_t i = 0; i < chain.size(); ++i) {
      run("insert into cpxMol values (?, ?, ?)", {complex, molecule(chain[i]), QString::number(i)});
      if (i + 1 < chain.size())
        run("insert into cpxBstBst values (?, ?, ?, ?, ?, '')",
            {complex, QString::number(i), site(chain[i], 1), QString::number(i + 1), site(chain[i + 1], 0)});
    }
    entities << QStringLiteral("cpx\n") + complex;
    // The plain alias must come first, because the transformation written with the second one
    // starts from it.
    for (bool phosphorylated : {false, true}) {
      if (phosphorylated && c % 2 == 1) continue;  // every other complex has a second alias
      const QString alias = id("cpx", ++aliases);
      run("insert into cpxAlias (orvixId, alias, cpxOrvixId, cpxState, mcpStateCode) values (?, ?, ?, '', ?)",
          {alias, names.join(':') + (phosphorylated ? " p" : ""), complex, stateCode(chain, phosphorylated)});
      entities << QStringLiteral("cpa\n") + alias;
      // A transformation takes the number of its target alias, so its ids are unique but have
      // gaps: the first complexes give trn-000002, then trn-000005.
      if (!phosphorylated) aliasOfChain[chain] = alias;
      else
        run("insert into trn (orvixId, shortName, fromCpxAliasOrvixId, toCpxAliasOrvixId, toCpxMolMapCode, "
            "transformationRate, isSameCpxSpecies, orientation) values (?, ?, ?, ?, ?, '0.5', 'Y', '')",
            {id("trn", aliases), id("trn", aliases), aliasOfChain[chain], alias, identityMap(chain.size())});
    }
  }
  // Each chain of two or three made by binding its last molecule to the rest,
  // and each chain of two broken back.
  int rules = 0;
  for (const std::vector<int>& chain : chains) {
    // A single molecule has no head to bind to, and chains above three get no rule, which bounds
    // the rules however many complexes are asked for.
    if (chain.size() < 2 || chain.size() > 3) continue;
    const std::vector<int> head(chain.begin(), chain.end() - 1);
    const std::vector<int> last{chain.back()};
    const std::size_t n = head.size();
    ++rules;
    // Site b of the head's last molecule, at position n - 1, binds site a of the added one. For
    // the chain {2, 5, 1} the head {2, 5} binds at position 1 and keeps its places "0;1", and the
    // added molecule takes place "2" of the result.
    run("insert into cxi (orvixId, shortName, cpxAlias1OrvixId, bst1OrvixId, bst1MolPosIndex, cpx1MolMapCode, "
        "cpxAlias2OrvixId, bst2OrvixId, bst2MolPosIndex, cpx2MolMapCode, assocRate, assocType, "
        "cpxAliasResultOrvixId, orientation) values (?, ?, ?, ?, ?, ?, ?, ?, '0', ?, '1e6', '3D', ?, 'no')",
        {id("cpi", rules), id("cpi", rules), aliasOfChain[head], site(head.back(), 1), QString::number(n - 1),
         identityMap(n), aliasOfChain[last], site(last.back(), 0), QString::number(n), aliasOfChain[chain]});
    if (chain.size() != 2) continue;
    // Both products are single molecules here, so their maps are just '0' and '1', their places in
    // the chain of two. The number is shared with the binding rule; only the prefix differs.
    run("insert into cad (orvixId, shortName, cpxAliasSrcOrvixId, bst1OrvixId, bst1MolPosIndex, cpxAliasR1OrvixId, "
        "cpx1MolMapCode, cpxAliasR2OrvixId, cpx2MolMapCode, dissocRate, dissocType, orientation) "
        "values (?, ?, ?, ?, '0', ?, '0', ?, '1', '0.1', '', 'no')",
        {id("cpd", rules), id("cpd", rules), aliasOfChain[chain], site(chain[0], 1), aliasOfChain[head],
         aliasOfChain[last]});
  }
  // The icons Netwright draws of every molecule, complex and alias.
  const std::pair<int, int> sizes[] = {{20, 15}, {40, 30}, {80, 60}};
  int icons = 0;
  for (const auto& [width, height] : sizes) {
    // The picture is encoded once per size and the same bytes are stored for every entity. The
    // default 1000 complexes have 8 + 1000 + 1500 entities, which makes 7524 icons.
    const QByteArray png = picture(width, height);
    for (const QString& entity : std::as_const(entities)) {
      const QStringList parts = entity.split('\n');
      tes::db::Statement insert = db.statement("insert into iconImage values (?, ?, ?, ?)");
      // The id is bound before the type, the reverse of their order in the entity string.
      insert.bind(parts[1]).bind(parts[0]).bind(QStringLiteral("%1x%2").arg(width).arg(height)).bind(png);
      if (insert.run()) ++icons;
    }
  }
  // A failed commit gives -1, which main tells apart from any count of icons.
  return transaction.commit() ? icons : -1;
}

struct Timing {
  double wall = 0;
  double cpu = 0;
};

double cpuSeconds() {
  // This clock adds up the processor time of all threads of the process, so the figure can exceed
  // the wall time.
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return now.tv_sec + now.tv_nsec / 1e9;
}

Timing timed(const std::function<void()>& work) {
  const auto start = std::chrono::steady_clock::now();
  const double cpu = cpuSeconds();
  work();
  return {std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), cpuSeconds() - cpu};
}

// The child: each run reads the file as Netwright's opening names its
// values, then loads it as Runwright does; one line of figures per run.
int measure(const QString& path, int runs) {
  for (int run = 0; run < runs; ++run) {
    int named = 0;
    // The database object is made and destroyed inside the timed work, so opening and closing
    // count, and each run starts with a new object. The same holds for the model below.
    const Timing opening = timed([&] {
      TesDbSqliteModel db;
      db.openDbFile(path);
      named = static_cast<int>(tes::ModelValuesNotice::faultsOf(db).size());
    });
    bool loaded = false;
    const Timing load = timed([&] {
      TesModel model;
      loaded = model.loadFromFile(path) == TesModelFileCheck::current;
    });
    // Times of a model with faults or of a refused load would measure a different amount of work,
    // so the child stops and its exit code makes the parent fail as well.
    if (named != 0 || !loaded) {
      std::fprintf(stderr, "the model is not read whole: %d value(s) named, %s\n", named,
                   loaded ? "loaded" : "refused by the load");
      return 1;
    }
    // The parent splits this line at spaces and takes only lines of exactly four numbers, in this
    // order; a change here needs one there.
    std::printf("%.4f %.4f %.4f %.4f\n", opening.wall, opening.cpu, load.wall, load.cpu);
    std::fflush(stdout);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  tes::useCNumbers();
  int runs = 3;
  int complexes = 1000;
  QString child;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc) runs = std::max(1, std::atoi(argv[++i]));
    else if (std::strcmp(argv[i], "--child") == 0 && i + 1 < argc) child = QString::fromLocal8Bit(argv[++i]);
    else complexes = std::max(1, std::atoi(argv[i]));
  }
  // One run more than asked for, as the first is reported apart from the best of the others.
  // Returning here keeps the child from writing a model of its own.
  if (!child.isEmpty()) return measure(child, runs + 1);

  tes::test::TempModelDb model;
  const int icons = model.isReady() ? writeModel(model.db(), complexes) : -1;
  if (icons < 0) {
    std::fprintf(stderr, "cannot write the model\n");
    return 1;
  }
  // A single row of three counts; the rules are bindings, decays and transformations together. The
  // default gives 1000 complexes, 1500 aliases and 576 + 64 + 500 = 1140 rules.
  const QList<QStringList> counts =
      model.query("select (select count(*) from cpx), (select count(*) from cpxAlias), (select count(*) from cxi) + "
                  "(select count(*) from cad) + (select count(*) from trn)");
  std::printf("a model of %s complexes, %s aliases, %s rules and %d icons (%.1f MB)\n", qPrintable(counts[0][0]),
              qPrintable(counts[0][1]), qPrintable(counts[0][2]), icons, QFileInfo(model.path()).size() / 1e6);
  std::printf("in a fresh process: its first run, and the best of the %d after it; wall and processor seconds\n", runs);
  QProcess process;
  // Only standard output is captured for the figures; the child's error messages go straight to
  // the user's terminal.
  process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  process.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--child"), model.path(), QStringLiteral("--runs"), QString::number(runs)});
  // The -1 lifts the default limit of 30 seconds, which a large model could exceed. A process that
  // could not be started fails this test too.
  if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
    std::fprintf(stderr, "the measuring process failed\n");
    return 1;
  }
  const QStringList lines = QString::fromLatin1(process.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
  std::vector<std::vector<double>> figures;
  for (const QString& line : lines) {
    std::vector<double> numbers;
    for (const QString& number : line.split(' ', Qt::SkipEmptyParts)) numbers.push_back(number.toDouble());
    if (numbers.size() == 4) figures.push_back(numbers);
  }
  // Lines without four numbers were dropped above, so this count catches damaged output. It also
  // guarantees the first run and at least one more for the table below.
  if (figures.size() != static_cast<std::size_t>(runs) + 1) {
    std::fprintf(stderr, "the measuring process gave %zu runs\n", figures.size());
    return 1;
  }
  QFile loadAverage(QStringLiteral("/proc/loadavg"));
  // The first three fields are the load averages over 1, 5 and 15 minutes. They are read after the
  // child has ended, so they include its own work.
  const QByteArray load =
      loadAverage.open(QIODevice::ReadOnly) ? loadAverage.readLine().split(' ').mid(0, 3).join(' ') : QByteArray("?");
  std::printf("%-40s %10s %10s %10s %10s   (load %s)\n", "", "first wall", "cpu", "best wall", "cpu",
              load.constData());
  const char* steps[] = {"Netwright's opening notice (every value)", "Runwright's load of the model"};
  for (int step = 0; step < 2; ++step) {
    double bestWall = 1e300, bestCpu = 1e300;
    // Starts at 1 to leave out the first run. The best wall and processor times are sought
    // separately and may come from different runs; step 0 reads columns 0 and 1, step 1 columns 2
    // and 3.
    for (std::size_t run = 1; run < figures.size(); ++run) {
      bestWall = std::min(bestWall, figures[run][2 * step]);
      bestCpu = std::min(bestCpu, figures[run][2 * step + 1]);
    }
    std::printf("%-40s %10.3f %10.3f %10.3f %10.3f\n", steps[step], figures[0][2 * step], figures[0][2 * step + 1],
                bestWall, bestCpu);
  }
  return 0;
}

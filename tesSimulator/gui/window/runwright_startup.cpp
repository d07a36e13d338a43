#include "tesSimulator/gui/window/runwright_startup.h"

#include "common/c_numbers.h"
#include "common/environment_table.h"
#include "common/fatal.h"
#include "common/file_size_limit.h"
#include "common/memory_reserve.h"
#include "common/prompter.h"
#include "common/view/view_threads.h"
#include "common/widgets/library_threads.h"
#include "geometry/grid_memory.h"
#include "common/widgets/unfocused_wheel_guard.h"
#include "modeldb/db/model_file_refusal.h"
#include "modeldb/db/model_file_writer.h"
#include "modeldb/db/schema_resource.h"
#include "modeldb/db/tes_db_sqlite_model.h"
#include "modeldb/model/tes_model.h"
#include "tesSimulator/gui/setup/initial_condition_widget.h"
#include "tesSimulator/gui/setup/potts_term_widget.h"
#include "tesSimulator/gui/slice/slice_window.h"
#include "tesSimulator/gui/window/load_screen.h"
#include "tesSimulator/gui/window/tes_window.h"
#include "tesSimulator/simulation/simulation_driver.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QIcon>
#include <QMessageBox>
#include <QProgressDialog>
#include <QThread>
#include <QWindow>

#include <cstdio>
#include <cstdlib>
#include <new>

namespace Tessura {

namespace {

const QString kDescriptionFilter = QStringLiteral("Simulation Description Files: (*.sdc)");

QString missingFileText(const QString& path) {
  return QStringLiteral("The file\n") + path + QStringLiteral("\ndoes not exist.\nMaybe it was moved relative to the .sdc");
}

// The box of a file its loader refused, with the loader's reason; the box
// names the file, so the reason says "the file" where it quoted the path.
void showRefusedFile(const QString& title, const QString& path, const QString& kind, const std::string& refusal) {
  QString reason = QString::fromLocal8Bit(refusal.c_str());
  reason.replace(QLatin1Char('"') + path + QLatin1Char('"'), QStringLiteral("the file"));
  tes::Prompter::current().critical(title, QStringLiteral("The file\n") + path + QStringLiteral("\nis not a valid ") +
                                               kind + QStringLiteral(" file:\n") + reason);
}

// Why the model file at `path` was not loaded, from the load's code (a
// model-file check code, or TesModel::LoadFailed with the model's reason).
QString modelRefusalText(int code, const QString& path, const TesModel& model) {
  switch (code) {
    case TesModelFileCheck::missing:
    case TesModelFileCheck::unreadable:
    case TesModelFileCheck::foreign:
    case TesModelFileCheck::damaged:
    case TesModelFileCheck::pathTooLong:
      return tes::db::notAModelReason(code, path);
    case TesModelFileCheck::older:
      return tes::db::notAModelReason(code, path) +
             QStringLiteral(" Open it in Netwright, which offers to upgrade it, and save it there.");
    case TesModelFileCheck::interruptedReadOnly:
    case TesModelFileCheck::interruptedCannotComplete:
    case TesModelFileCheck::damagedBesideJournal:
    case TesModelFileCheck::journalUnreadable:
    case TesModelFileCheck::journalIncomplete:
      return QStringLiteral("\n") + model.fileCheckText();
    case TesModelFileCheck::unfitJournal:
      // An entry that is no plain file under the journal's name is named with its own remedy.
      if (model.fileCheckText() != TesDbSqliteModel::unfitJournalText())
        return QStringLiteral("\n") + model.fileCheckText();
      return QStringLiteral("\n") + model.fileCheckText() +
             QStringLiteral("\n\nTo use the model, open it in Netwright, which sets the journal aside and keeps the "
                            "file as it is, or move the journal file\n") +
             tes::db::ModelFileWriter::journalPath(path) + QStringLiteral("\nout of this folder.");
    case TesModel::LoadFailed:
      if (model.loadFailure() && !model.loadFailure()->reason.isEmpty())
        return QStringLiteral("is a damaged Tessura model file: ") + model.loadFailure()->reason + QStringLiteral(".");
      return QStringLiteral("is a damaged Tessura model file: its content cannot be read.");
    default:
      return QStringLiteral("is not a valid Tessura Model file.");
  }
}

// Why a save failed, in the words of the file system; the box names the
// file, so the reason says "the file" where it quoted the path.
QString saveFailureReason(const std::string& failure, const QString& target) {
  QString reason = QString::fromStdString(failure);
  reason.replace(QLatin1Char('"') + target + QLatin1Char('"'), QStringLiteral("the file"));
  if (reason.isEmpty()) return QStringLiteral("the file could not be written");
  return reason;
}

// Writes the description to the chosen name; names in it become relative to
// the folder it is saved in. False, with the system's reason, when it cannot;
// the session then names the files as before, not a file that was never written.
bool saveDescriptionAs(RunwrightSession& session, const ResolvedPaths& paths, const QString& chosen, QString* target,
                       QString* reason) {
  const QString sdcPathBefore = session.sdcPath;
  const std::string filePathBefore = session.description.filePath;
  const std::string modelNameBefore = session.description.ModelName;
  const std::string geometryNameBefore = session.description.GeometryName;
  session.sdcPath = chosen;
  session.description.filePath = chosen.toLocal8Bit().toStdString();
  const QDir folder(QFileInfo(chosen).absolutePath());
  session.description.ModelName =
      folder.relativeFilePath(QFileInfo(paths.model).absoluteFilePath()).toLocal8Bit().toStdString();
  session.description.GeometryName =
      folder.relativeFilePath(QFileInfo(paths.geometry).absoluteFilePath()).toLocal8Bit().toStdString();
  *target = chosen;
  if (!target->endsWith(QLatin1String(".sdc"), Qt::CaseInsensitive)) *target += QStringLiteral(".sdc");
  std::string failure;
  if (session.description.save(target->toLocal8Bit().constData(), &failure)) return true;
  *reason = saveFailureReason(failure, *target);
  session.sdcPath = sdcPathBefore;
  session.description.filePath = filePathBefore;
  session.description.ModelName = modelNameBefore;
  session.description.GeometryName = geometryNameBefore;
  return false;
}

// Offers to save the description, and another place as long as a save
// fails and the user asks for one. `loadedFile` is the description file the
// settings were read from (empty after the loading dialog): while it is
// there, the settings as loaded are not lost with a failed save.
void offerToSave(RunwrightSession& session, const ResolvedPaths& paths, const QString& lastFolder,
                 const QString& loadedFile) {
  tes::Prompter::FileRequest request;
  request.caption = QStringLiteral("Save Simulation Description");
  request.directory = lastFolder;
  request.filter = kDescriptionFilter;
  for (;;) {
    const QString chosen = tes::Prompter::current().saveFileName(request);
    if (chosen.isEmpty()) return;
    QString target, reason;
    if (saveDescriptionAs(session, paths, chosen, &target, &reason)) return;
    const QString consequence =
        !loadedFile.isEmpty() && QFileInfo(loadedFile).isFile()
            ? QStringLiteral("The settings as loaded are still in\n") + loadedFile +
                  QStringLiteral("\nbut changes made since are not saved.")
            : QStringLiteral("You will not be able to reload your simulation settings a a later time.");
    tes::Prompter::Message box;
    box.icon = tes::Prompter::Icon::Critical;
    box.title = QStringLiteral("Unable to save ") + target;
    box.text = QStringLiteral("Saving ") + target + QStringLiteral(" failed: ") + reason + QStringLiteral(".\n") +
               consequence + QStringLiteral("\n\nSave the description in another place?");
    box.plainText = true;
    box.buttons = tes::Prompter::Yes | tes::Prompter::No;
    box.defaultButton = tes::Prompter::Yes;
    if (tes::Prompter::current().ask(box) != tes::Prompter::Yes) return;
    request.directory = QDir::homePath();
  }
}

// Shows `box` and has it drawn before work that holds the event loop as long
// as it takes (the build of a large run takes minutes): only shown, it would
// stay unmapped and undrawn until the work is over.
void showBeforeLongWork(QWidget& box) {
  box.show();
  QElapsedTimer waited;
  waited.start();
  while ((box.windowHandle() == nullptr || !box.windowHandle()->isExposed()) && waited.elapsed() < 2000) {
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    QThread::msleep(5);
  }
  box.repaint();
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

}  // namespace

// What the program takes beside its run, from main on: Qt and its
// threads, the dialogs, the windows, the 3-D view with the GL driver and
// its render threads, the simulation thread. Measured under Xvfb with the
// software GL driver (docs/limits.md): the growth of VmData, VmSize, VmRSS
// and the anonymous memory a container's limit counts (RssAnon +
// RssShmem; the same on every core count) from main to their peaks with
// the windows shown and a small run going, on 1, 2 and 8 usable cores and
// with the driver's 32 render threads; a quarter more than a line on or
// above all of them. The cores
// online do not count: the driver and the C library start threads and
// arenas by the cores the process may use, and the driver no more than 32
// render threads.
tes::ProcessMemory windowsBesideRun() {
  tes::NeedByCores need;
  need.base.data = 238e6;
  need.base.addressSpace = 1288e6;
  need.base.resident = 245e6;
  need.base.anonymous = 134e6;
  need.perCore.data = 21.3e6;
  need.perCore.addressSpace = 161e6;
  need.coresThatCount = 32;
  return tes::needOnUsableCores(need);
}

// Measured under Xvfb with the software GL driver (docs/limits.md): the
// main thread, Qt's event reader and bus thread, the simulation thread, the
// file dialog's reader and the GL driver's shader cache writer; for each
// core beyond the first a thread of VTK's pool, of the integrator's team
// and of the grid's parallel work; the driver's two render pools.
tes::ThreadNeed windowsAndRunThreads() {
  tes::ThreadNeed need;
  need.fixed = 6;
  need.perCoreBeyondFirst = 3;
  need.glDriverPools = true;
  return need;
}

std::optional<int> fitThreadsToProcessLimit() {
  return tes::fitThreadsToProcessLimit(windowsAndRunThreads(), "Runwright");
}

std::string setAsideMemoryBesideRun() {
  // Every environment setting Runwright reads, before any is used.
  const std::string refusedSetting = tes::environmentRefusal("Runwright");
  if (!refusedSetting.empty()) return refusedSetting;
  const tes::MemoryLimitSetting setting = tes::memoryLimitSetting();
  // The setting bounds all the program holds, its windows as well as the
  // run: where others share a container's limit, the user gives it the part
  // they leave, and the program must keep within it.
  if (setting.present)
    return tes::setAsideWithinBound(windowsBesideRun(), setting.bytes, "Runwright", " beside any run",
                                    "that the setting TES_MEMORY_LIMIT_MB allows");
  return tes::setAsideBesideRun(windowsBesideRun(), "Runwright", " beside any run");
}

RunwrightSession::RunwrightSession() : model(std::make_unique<TesModel>()) {}
RunwrightSession::~RunwrightSession() {
  // A session that ends before its run took the protocol (refused, cancelled)
  // still owns the events its description loaded.
  if (!runTookProtocol) description.deleteUntakenProtocol();
}

void prepareApplication() {
  tes::useCNumbers();
  // Series, traces, plots and images past the user's file-size limit fail in
  // their boxes instead of ending the run.
  tes::failWritesPastFileSizeLimit();
  QCoreApplication::addLibraryPath(QCoreApplication::applicationDirPath() + QDir::separator() +
                                   QStringLiteral("plugins"));
  QApplication::setWindowIcon(QIcon(QStringLiteral(":RunwrightIcon")));
  tes::db::ensureSqlSchemaResource();
  // A wheel turned over a dialog or a side panel must not change the choice
  // or number the pointer happens to pass; once focused, it changes it.
  const QString guardName = QStringLiteral("runwrightUnfocusedWheelGuard");
  if (qApp->findChild<QObject*>(guardName, Qt::FindDirectChildrenOnly) == nullptr) {
    auto* wheelGuard = new tes::UnfocusedWheelGuard(qApp);
    wheelGuard->setObjectName(guardName);
    qApp->installEventFilter(wheelGuard);
  }
  // A run that cannot go on says why in a box before the program ends.
  tes::reportFatalExitsInBoxes(QStringLiteral("Tessura Simulator"));
}

void startLibraryThreads() {
  // While the room that the program's threads were fitted to is there: the
  // view first draws once a description is loaded, when the user's other
  // programs may hold it.
  tes::startLibraryThreads("Runwright", QStringLiteral("Tessura Simulator"),
                           [] { return tes::startViewThreads("Runwright"); });
}

ResolvedPaths resolveDescriptionPaths(const TesDescription& description) {
  return {QString::fromLocal8Bit(SimulationDriver::resolvePath(description, description.ModelName).c_str()),
          QString::fromLocal8Bit(SimulationDriver::resolvePath(description, description.GeometryName).c_str())};
}

std::optional<int> prepareSession(int argc, RunwrightSession& session) {
  // Before anything large is made: should memory run out, its box can still be shown.
  tes::keepMemoryReserve();
  tes::Prompter& prompter = tes::Prompter::current();
  if (argc > 3) {
    prompter.information(QStringLiteral("tessura modeler error"), QStringLiteral("Too many arguments for tessura."));
    return 0;
  }

  tes::Prompter::FileRequest load;
  load.caption = QStringLiteral("Load Simulation Description");
  load.filter = kDescriptionFilter;
  const QString loadedFile = prompter.openFileName(load);
  const bool loadAccepted = !loadedFile.isEmpty();

  session.sdcPath.clear();
  if (loadAccepted) {
    // A refused file names no model or geometry: nothing below could say
    // what is wrong with it.
    if (!session.description.load(loadedFile.toLocal8Bit().constData())) {
      showRefusedFile(QStringLiteral("Simulation description file is invalid."), loadedFile,
                      QStringLiteral("simulation description"), session.description.getLoadRefusal());
      return 1;
    }
    session.sdcPath = loadedFile;
  } else {
    session.loadScreen = std::make_unique<LoadScreen>();
    if (prompter.runDialog(*session.loadScreen) != QDialog::Accepted) return -1;
    session.description.ModelName = session.loadScreen->modelFileName().toLocal8Bit().toStdString();
    session.description.GeometryName = session.loadScreen->geometryFileName().toLocal8Bit().toStdString();
  }

  const ResolvedPaths paths = resolveDescriptionPaths(session.description);
  if (!QFileInfo::exists(paths.model)) {
    prompter.critical(QStringLiteral("Model file does not exist."), missingFileText(paths.model));
    return 255;
  }
  // A file that is no model, or whose model cannot be read, ends the start-up
  // here: every set-up dialog needs the model's complexes.
  const int code = session.model->loadFromFile(paths.model);
  if (code != TesModelFileCheck::current) {
    // A model all the same where only its version, an interrupted save or its path is in the way.
    const bool aModel = code == TesModelFileCheck::older || code == TesModelFileCheck::pathTooLong ||
                        code == TesModelFileCheck::interruptedReadOnly ||
                        code == TesModelFileCheck::interruptedCannotComplete ||
                        code == TesModelFileCheck::unfitJournal || code == TesModelFileCheck::journalUnreadable;
    prompter.critical(aModel ? QStringLiteral("Model file cannot be loaded.") : QStringLiteral("Model file is invalid."),
                      QStringLiteral("The file\n") + paths.model + QStringLiteral("\n") +
                          modelRefusalText(code, paths.model, *session.model));
    return 255;
  }
  if (!QFileInfo::exists(paths.geometry)) {
    prompter.critical(QStringLiteral("Geometry file does not exist."), missingFileText(paths.geometry));
    return 255;
  }
  // Before the set-up dialogs, which would only find a geometry without cells.
  if (!session.compartment.load(paths.geometry.toLocal8Bit().toStdString())) {
    showRefusedFile(QStringLiteral("Geometry file is invalid."), paths.geometry, QStringLiteral("geometry"),
                    session.compartment.getLoadRefusal());
    return 255;
  }
  // What the model cannot hold, before the set-up dialogs would show it
  // without a word.
  if (const std::optional<QString> lacking =
          SimulationDriver::findComplexTheModelLacks(session.description, *session.model)) {
    showRefusedFile(QStringLiteral("Simulation description file is invalid."), session.sdcPath,
                    QStringLiteral("simulation description"), lacking->toLocal8Bit().toStdString());
    return 1;
  }
  // A nucleus the geometry does not give the cell, before the set-up dialogs,
  // which offer no nucleus there.
  if (const std::optional<QString> lacking =
          SimulationDriver::findNucleusTheCellLacks(session.description, session.compartment)) {
    showRefusedFile(QStringLiteral("Simulation description file is invalid."), session.sdcPath,
                    QStringLiteral("simulation description"), lacking->toLocal8Bit().toStdString());
    return 1;
  }
  // A protocol event setting a region the run does not have would set nothing.
  if (const std::optional<QString> lacking =
          SimulationDriver::findRegionTheGeometryLacks(session.description, session.compartment)) {
    showRefusedFile(QStringLiteral("Simulation description file is invalid."), session.sdcPath,
                    QStringLiteral("simulation description"), lacking->toLocal8Bit().toStdString());
    return 1;
  }
  // A run the memory cannot hold is refused before any question is asked
  // about it.
  if (const std::optional<SimulationFailure> tooLarge =
          SimulationDriver::checkRunMemory(session.description, session.compartment)) {
    // On standard error as well, which is read where no box can be seen.
    std::fprintf(stderr, "%s\n", tooLarge->message.toLocal8Bit().constData());
    std::fflush(stderr);
    prompter.critical(QStringLiteral("Simulation is too large."), tooLarge->message);
    return tooLarge->exitCode;
  }

  bool conditionsAccepted = false;
  {
    InitialConditionWidget conditions(&session.description);
    conditions.setModel(session.model.get());
    conditions.setCompartment(&session.compartment);
    conditionsAccepted = prompter.runDialog(conditions) == QDialog::Accepted;
  }
  if (!conditionsAccepted && !loadAccepted) return -1;

  if (!session.compartment.hasNucleus()) {
    PottsTermWidget potts(&session.description, nullptr);
    potts.setModel(session.model.get());
    prompter.runDialog(potts);
  }

  offerToSave(session, paths, loadAccepted ? QFileInfo(loadedFile).absolutePath() : QString(),
              loadAccepted ? loadedFile : QString());

  session.progress = std::make_unique<QProgressDialog>(QStringLiteral("Loading Simulation ..."),
                                                       QStringLiteral("Quit"), 0, 1);
  // It is never driven, so it must not show itself after its delay with a "Quit" that quits nothing.
  session.progress->reset();
  session.loadingBox = std::make_unique<QMessageBox>();
  session.loadingBox->setText(QStringLiteral("Waiting For Simulation to Load"));
  session.loadingBox->setWindowTitle(QStringLiteral("Loading..."));
  // It closes itself when the window is built; a button could do nothing.
  session.loadingBox->setStandardButtons(QMessageBox::NoButton);
  showBeforeLongWork(*session.loadingBox);

  session.window = std::make_unique<TesWindow>(&session.description, &session.mutex, session.sdcPath);
  session.window->setup();
  session.runTookProtocol = true;
  // Hidden, not closed: a message box without buttons refuses to close.
  session.loadingBox->hide();
  session.window->setTitles(nullptr);
  session.window->getSliceWindow()->fitDockHeight();
  session.window->saveInitialTrackingRecord();
  return std::nullopt;
}

GuardedSession::GuardedSession()
    : outOfMemoryBuilding_(outOfMemoryWhileBuilding().message),
      outOfMemoryRunning_(outOfMemoryWhileRunning().message) {}

std::optional<int> GuardedSession::prepare(int argc, RunwrightSession& session) const {
  try {
    return prepareSession(argc, session);
  } catch (const std::bad_alloc&) {
    tes::fatalExit(outOfMemoryBuilding_, 1);
  } catch (const std::exception& failure) {
    tes::fatalExit(tes::uncaughtFailureText(QStringLiteral("Runwright"), failure), 1);
  } catch (...) {
    tes::fatalExit(tes::uncaughtFailureText(QStringLiteral("Runwright")), 1);
  }
}

int GuardedSession::exec() const {
  try {
    return QApplication::exec();
  } catch (const std::bad_alloc&) {
    tes::fatalExit(outOfMemoryRunning_, 1);
  } catch (const std::exception& failure) {
    tes::fatalExit(tes::uncaughtFailureText(QStringLiteral("Runwright"), failure), 1);
  } catch (...) {
    tes::fatalExit(tes::uncaughtFailureText(QStringLiteral("Runwright")), 1);
  }
}

int runRunwright(int argc) {
  const GuardedSession guarded;
  RunwrightSession session;
  if (const std::optional<int> early = guarded.prepare(argc, session)) return *early;
  session.window->show();
  const int result = guarded.exec();
  session.window.reset();
  return result;
}

}  // namespace Tessura

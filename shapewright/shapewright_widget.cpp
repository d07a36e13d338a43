/*
 * Builds the designer's window, a scrolled column of controls beside the 3-D view, and carries out
 * loading, saving and closing. The compartment panel owns the design; its signals make the view
 * redraw, and both file actions reach the design through the panel. Whether there are unsaved
 * changes is not kept as a flag: the design's fingerprint is compared with the one taken at the
 * end of construction, of a load or of a successful save. Questions and warnings go through the
 * current Prompter, and the reason for a failed read or write is picked out of the messages logged
 * meanwhile.
 */
#include "shapewright/shapewright_widget.h"

#include "common/prompter.h"
#include "common/widgets/screen_fit.h"
#include "shapewright/compartment_widget.h"
#include "shapewright/design_fingerprint.h"
#include "shapewright/view_budget.h"
#include "shapewright/vtk_cell_view.h"

#include <QCloseEvent>
#include <QFile>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QSizePolicy>
#include <QSplitter>
#include <QStringList>
#include <QVBoxLayout>
#include <QtGlobal>

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

const QString kGeoSuffix = QStringLiteral(".geo");

// Collects the diagnostic lines written while a file is read or written, so
// that the failure box can say why; the lines still reach the console through
// the handler that was there before. One file at a time (loads and saves run
// in the GUI thread and do not nest).
class FileDiagnostics {
 public:
  FileDiagnostics() {
    Q_ASSERT(active == nullptr);
    // Set before the handler is installed, because handle() uses this pointer without a check. The
    // destructor goes the other way round: it puts the old handler back first and clears the
    // pointer afterwards.
    active = this;
    previous = qInstallMessageHandler(&FileDiagnostics::handle);
  }
  ~FileDiagnostics() {
    qInstallMessageHandler(previous);
    active = nullptr;
  }
  // A copy would put the old handler back a second time and clear the pointer while the first
  // object is still collecting.
  FileDiagnostics(const FileDiagnostics&) = delete;
  FileDiagnostics& operator=(const FileDiagnostics&) = delete;

  // The reason in the last "Error found at <function>: <detail>" line, with
  // the path (which the box names already) taken out of it.
  QString reason(const QString& path) const {
    const QString prefix = QStringLiteral("Error found at ");
    const QString quoted = QLatin1Char('"') + path + QLatin1Char('"');
    // What the file's readers and writers put before the reason itself.
    const QStringList leads{QStringLiteral("cannot load ") + quoted + QStringLiteral(": "),
                            QStringLiteral("cannot save ") + quoted + QStringLiteral(": "),
                            QStringLiteral("cannot write ") + quoted + QStringLiteral(": "),
                            QStringLiteral("cannot open ") + quoted + QStringLiteral(" for writing: ")};
    // The newest line wins. With the path /tmp/a.geo, the line 'Error found at load: cannot load
    // "/tmp/a.geo": bad width' first loses everything up to the colon and blank after "load", then
    // the matching lead, and "bad width" is returned.
    for (auto line = lines.crbegin(); line != lines.crend(); ++line) {
      if (!line->startsWith(prefix)) continue;
      // The search starts behind the prefix and needs a blank after the colon, so the "::" in a
      // qualified function name does not end it early.
      const int end = line->indexOf(QStringLiteral(": "), prefix.size());
      if (end < 0) continue;
      QString detail = line->mid(end + 2);
      for (const QString& lead : leads) {
        if (detail.startsWith(lead)) return detail.mid(lead.size());
      }
      // No lead matched, so the whole detail is kept and only the quoted path inside it is
      // replaced.
      return detail.replace(quoted, QStringLiteral("the file"));
    }
    // Empty means that no line had the expected form; both callers then put in a general reason of
    // their own.
    return QString();
  }

 private:
  // Qt takes a plain function without a context argument, hence the static function and the static
  // pointer to the collecting object.
  static void handle(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    active->lines.append(text);
    active->previous(type, context, text);
  }

  static FileDiagnostics* active;
  QtMessageHandler previous = nullptr;
  QStringList lines;
};

FileDiagnostics* FileDiagnostics::active = nullptr;

QString aboutText() {
  const QString header = QStringLiteral(
      "Tessura Shapewright\n"
      "Orvanex\n"
      "Computational Cell Biology Group\n"
      "Contact: shapewright@orvanex.example\n ");
  const QString acknowledgement = QStringLiteral(
      "We gratefully acknowledge the use of the following libraries.\n"
      "\n"
      "* Boost\tVarious contributors.\n"
      "\tUsed under the Boost license 1.0\n"
      "\tcf. 3rdPartyLicenses/boost.txt for licensing information.\n"
      "\thttps://www.boost.org\n"
      "\n"
      "* Qt\tThe Qt Company Ltd. and other contributors.\n"
      "\tUsed under the LGPL 2.1\n"
      "\tcf. 3rdPartyLicenses/lgpl-2.1.txt for licensing information.\n"
      "\thttps://www.qt.io\n"
      "\n"
      "* VTK\tThe VTK developers and contributors.\n"
      "\tUsed under the vtk license.\n"
      "\tcf. 3rdPartyLicenses/vtk.txt  for licensing information.\n"
      "\thttps://vtk.org");
  return header + acknowledgement;
}

// The text of the connectivity refusal for the cells that are not connected.
QString disconnectedText(std::size_t disconnected, int cells) {
  const QString hideOthers = QStringLiteral("Click Ok to hide the other Cells.");
  if (disconnected > 1) return QStringLiteral("Some Cells are not connected.") + hideOthers;
  // With a single cell there are no others to hide, so the offer is left out. One disconnected
  // cell out of three gets the last text, two out of three the first.
  if (cells == 1) return QStringLiteral("The Cell is not connected.");
  return QStringLiteral("One of the Cells is not connected.") + hideOthers;
}

// Names every cell that owns no voxel and why, for the warning after a load
// and the refusal of a save; empty when every cell owns one.
QString cellsWithoutVoxelsText(const tes::Compartment& compartment,
                               const std::vector<tes::Compartment::CellWithoutVoxels>& found) {
  if (found.empty()) return QString();
  const bool one = found.size() == 1;
  QString text;
  for (const auto& empty : found) {
    QString line = QString::fromStdString(compartment.describe(empty));
    // Indexing the first character relies on describe() returning a text that is not empty.
    line[0] = line[0].toUpper();
    text += line + QLatin1Char('\n');
  }
  text += one ? QStringLiteral("It is not drawn, and Runwright refuses the geometry until it owns a voxel.")
              : QStringLiteral("They are not drawn, and Runwright refuses the geometry until each owns a voxel.");
  return text;
}

}  // namespace

ShapewrightWidget::ShapewrightWidget(QWidget* parent) : QWidget(parent) {
  tes::resizeInsideScreen(this, QSize(800, 600));

  horizontalLayout = new QHBoxLayout(this);
  horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
  horizontalLayout->setSpacing(6);
  horizontalLayout->setContentsMargins(11, 11, 11, 11);

  splitter = new QSplitter(this);
  splitter->setObjectName(QStringLiteral("splitter"));
  splitter->setOrientation(Qt::Horizontal);
  splitter->setHandleWidth(6);
  // Neither side can be dragged down to nothing, so the controls and the view both stay reachable.
  splitter->setChildrenCollapsible(false);

  scrollArea = new QScrollArea(splitter);
  scrollArea->setMinimumSize(250, 300);
  scrollArea->setWidgetResizable(true);

  layoutWidget = new QWidget(scrollArea);
  layoutWidget->setObjectName(QStringLiteral("layoutWidget"));
  verticalLayout = new QVBoxLayout(layoutWidget);
  verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
  verticalLayout->setSpacing(6);
  verticalLayout->setContentsMargins(0, 0, 0, 0);

  compartmentWidget = new CompartmentWidget(layoutWidget);
  loadPushButton = new QPushButton(QStringLiteral("Load"), layoutWidget);
  savePushButton = new QPushButton(QStringLiteral("Save"), layoutWidget);
  aboutPushButton = new QPushButton(QStringLiteral("About"), layoutWidget);
  verticalLayout->addWidget(loadPushButton);
  verticalLayout->addWidget(savePushButton);
  verticalLayout->addWidget(aboutPushButton);
  verticalLayout->addWidget(compartmentWidget);
  // The stretch takes the spare height, which keeps the buttons and the panel together at the top.
  verticalLayout->addStretch(1);

  splitter->addWidget(scrollArea);
  scrollArea->setWidget(layoutWidget);

  view = new VtkCellView(splitter);
  view->setObjectName(QStringLiteral("TheCellView"));
  QSizePolicy viewPolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  // The scroll area keeps the default stretch of 0, so extra width goes to the view when the
  // window grows.
  viewPolicy.setHorizontalStretch(3);
  viewPolicy.setVerticalStretch(0);
  // setSizePolicy() replaces the policy as a whole, so this flag has to be carried over from the
  // old one.
  viewPolicy.setHeightForWidth(view->sizePolicy().hasHeightForWidth());
  view->setSizePolicy(viewPolicy);
  view->setMinimumSize(300, 0);

  // The view is given the panel and not the compartment itself, because a load replaces the
  // compartment object while the panel stays.
  view->setCompartment(compartmentWidget);

  connect(compartmentWidget, &CompartmentWidget::changed, view, &VtkCellView::update);
  connect(compartmentWidget, &CompartmentWidget::newCompartmentSize, view, &VtkCellView::updateCompartment);
  connect(loadPushButton, &QPushButton::clicked, this, &ShapewrightWidget::loadModel);
  connect(savePushButton, &QPushButton::clicked, this, &ShapewrightWidget::saveModel);
  connect(aboutPushButton, &QPushButton::clicked, this, &ShapewrightWidget::about);

  // Adding a widget that is already in the splitter moves it to the end, so the view stands to the
  // right of the scroll area.
  splitter->addWidget(view);
  horizontalLayout->addWidget(splitter);
  // Needs the panel to hold its compartment already. A window closed without an edit then asks
  // nothing.
  rememberSavedDesign();
}

void ShapewrightWidget::rememberSavedDesign() { savedDesign = tes::designFingerprint(*compartmentWidget->compartment); }

// Compares contents, not a history of edits: a width changed from 50 to 60 and back to 50 counts
// as unchanged.
bool ShapewrightWidget::hasUnsavedChanges() const {
  return tes::designFingerprint(*compartmentWidget->compartment) != savedDesign;
}

void ShapewrightWidget::closeEvent(QCloseEvent* event) {
  if (hasUnsavedChanges()) {
    const int answer = tes::Prompter::current().question(
        QStringLiteral("Save changes ?"),
        QStringLiteral("The geometry has changed since it was last loaded or saved. Save the changes?"),
        tes::Prompter::Yes | tes::Prompter::No | tes::Prompter::Cancel, tes::Prompter::Yes);
    // saveModel() returns no result, so its success is read from the fingerprint: a written file
    // has updated savedDesign, every other way out has not. Without a save, No closes the window
    // and drops the changes, and any other answer keeps it open.
    if (answer == tes::Prompter::Yes) saveModel();
    // A save that was refused or cancelled keeps the window open with the design.
    const bool keep = answer == tes::Prompter::Yes ? hasUnsavedChanges() : answer != tes::Prompter::No;
    if (keep) {
      event->ignore();
      return;
    }
  }
  event->accept();
}

ShapewrightWidget::~ShapewrightWidget() = default;

// Reads the file into a separate compartment and swaps it in only after both the reading and the
// view's size check have passed. Each return before the swap therefore leaves the current design,
// its panels and the view as they were.
void ShapewrightWidget::loadModel() {
  tes::Prompter& prompter = tes::Prompter::current();
  // Only an edit that no load or save has taken in would be lost.
  if (compartmentWidget->compartment->getNumberOfCells() > 0 && hasUnsavedChanges()) {
    // This is asked only when the design has at least one cell; without cells, even changed sizes
    // are replaced without a question.
    const int answer = prompter.question(QStringLiteral("Continue Loading ?"),
                                         QStringLiteral("The geometry currently edited will be lost"),
                                         tes::Prompter::Open | tes::Prompter::Cancel);
    if (answer != tes::Prompter::Open) return;
  }
  auto fresh = std::make_unique<tes::Compartment>(1, 1, 1);
  tes::Prompter::FileRequest request;
  request.caption = QStringLiteral("Load geometry");
  request.filter = QStringLiteral("geo Files: (*.geo)");
  const QString path = prompter.openFileName(request);
  if (path.isEmpty()) return;

  const std::string localPath = QFile::encodeName(path).toStdString();
  QString refusal;
  {
    // The block ends the collecting before a message box opens, so the earlier handler is back by
    // then.
    const FileDiagnostics diagnostics;
    // A cell that owns no voxel is loaded all the same, so that the user can
    // move it back; it is named below.
    if (!fresh->load(localPath, tes::Compartment::EmptyCells::Accept)) {
      // reason() looks for the path inside the logged lines, so it gets the path in the form
      // load() received, not the one from the dialog.
      refusal = diagnostics.reason(QString::fromStdString(localPath));
      // A failure has to leave a text here, since an empty refusal is what counts as success
      // below.
      if (refusal.isEmpty()) refusal = QStringLiteral("The file could not be read.");
    }
  }
  // The view's memory is checked before anything is replaced: the old design
  // stays when the box is too large to be shown.
  if (refusal.isEmpty()) refusal = tes::viewSizeRefusal(fresh->getWidth(), fresh->getLength(), fresh->getHeight());
  if (!refusal.isEmpty()) {
    prompter.critical(QStringLiteral("Unable to open file"),
                      QStringLiteral("Could not open ") + path + QLatin1Char('\n') + refusal);
    return;
  }
  // The panels show cells of the old compartment, which the next assignment destroys, so they have
  // to go first. The view is then pointed at the new compartment, and sync() brings the panel's
  // controls in line with it.
  compartmentWidget->clearCellWidgets();
  compartmentWidget->compartment = std::move(fresh);
  view->setCompartment(compartmentWidget);
  compartmentWidget->sync();
  // Building the panels may complete the model (an unnamed region gets its
  // name): the loaded design is what the panels show.
  rememberSavedDesign();
  // The design is reached through the panel because fresh is null after the move.
  const tes::Compartment& loaded = *compartmentWidget->compartment;
  const QString withoutVoxels = cellsWithoutVoxelsText(loaded, loaded.findCellsWithoutVoxels());
  if (!withoutVoxels.isEmpty()) prompter.warning(QStringLiteral("Cells without voxels"), withoutVoxels);
}

// Checks run from hard to soft. No cells, a cell without voxels or a cell in pieces stops the
// save; missing regions, repeated names and unusual shapes only bring a warning. The file name is
// asked for after all of them, and the design itself is not altered on the way.
void ShapewrightWidget::saveModel() {
  tes::Prompter& prompter = tes::Prompter::current();
  const tes::Compartment& compartment = *compartmentWidget->compartment;
  const int cells = compartment.getNumberOfCells();
  if (cells == 0) {
    prompter.critical(QStringLiteral("Nothing to save."),
                      QStringLiteral("You need to create at least one cell to save the Compartment."));
    return;
  }

  // A cell that owns no voxel counts as not connected too, but hiding the
  // other cells would only leave an empty view: it is named with the reason
  // instead, and the view stays as it is.
  const std::vector<tes::Compartment::CellWithoutVoxels> withoutVoxels = compartment.findCellsWithoutVoxels();
  // This branch does not return yet: cells in pieces are looked for as well, so the user hears of
  // both problems in one attempt. The save is given up after that check.
  if (!withoutVoxels.empty()) {
    tes::Prompter::Message refusal;
    refusal.icon = tes::Prompter::Icon::Critical;
    refusal.title = QStringLiteral("Unable to save.");
    refusal.text = cellsWithoutVoxelsText(compartment, withoutVoxels);
    refusal.informativeText =
        withoutVoxels.size() == 1
            ? QStringLiteral("Nothing was saved. Move the cell into the box and off the cells that cover it, or "
                             "make its protrusions larger, then save again.")
            : QStringLiteral("Nothing was saved. Move the cells into the box and off the cells that cover them, or "
                             "make their protrusions larger, then save again.");
    refusal.plainText = true;
    prompter.ask(refusal);
  }

  const std::vector<bool> connected = compartment.getConnectivity();
  // Entry i stands for cell i and also for panel i, because the list is later used as the set of
  // check boxes to leave on. If connected is {true, false, true}, this becomes {false, true,
  // false} with a count of 1. If cell 1 turns out to own no voxel, its entry is cleared again, the
  // count drops to 0 and the box below is skipped.
  std::vector<bool> disconnected(connected.size());
  std::size_t disconnectedCount = 0;
  for (std::size_t i = 0; i < connected.size(); ++i) {
    disconnected[i] = !connected[i];
    if (disconnected[i]) ++disconnectedCount;
  }
  // Those named above are left out: the box below is for cells in pieces.
  for (const auto& empty : withoutVoxels) {
    const auto index = static_cast<std::size_t>(empty.cell);
    // Only an entry that was counted may be taken off again; the count is unsigned and would wrap
    // around below zero.
    if (!disconnected[index]) continue;
    disconnected[index] = false;
    --disconnectedCount;
  }
  if (disconnectedCount > 0) {
    tes::Prompter::Message refusal;
    refusal.icon = tes::Prompter::Icon::Critical;
    refusal.title = QStringLiteral("Unable to save.");
    refusal.text = disconnectedText(disconnectedCount, cells);
    refusal.buttons = tes::Prompter::Ok | tes::Prompter::Cancel;
    const int answer = prompter.ask(refusal);
    // Only the disconnected cells stay in sight, so the user sees them.
    if (answer == tes::Prompter::Ok) compartmentWidget->setCellWidgetCheckBoxes(disconnected);
    // Both answers end the save; Cancel merely leaves the check boxes as they are.
    return;
  }
  // The return held back above: the box has named these cells already.
  if (!withoutVoxels.empty()) return;

  int regions = 0;
  for (const tes::Cell* cell : compartment.getCells()) regions += cell->getNumberOfRegions();
  // The sum runs over all cells, so one region in one of five cells is enough to avoid this
  // warning.
  if (regions == 0) {
    tes::Prompter::Message warning;
    warning.icon = tes::Prompter::Icon::Warning;
    warning.title = QStringLiteral("No regions defined.");
    warning.text = QStringLiteral(
        "The compartment has no cells containing regions, you will not be able to specify the cell's biochemistry.");
    warning.informativeText = QStringLiteral(
        "Runwright gives starting concentrations only to regions, so no cell of this geometry can be given one. "
        "Add a region to each cell (Edit Mode: Regions, New Region) before you use the geometry in a simulation.");
    prompter.ask(warning);
  }

  std::set<std::string> seen;
  std::set<std::string> duplicates;
  for (const tes::Cell* cell : compartment.getCells()) {
    // insert() reports false for a name seen before. Since duplicates is a set too, the names A,
    // B, A, A list A just once.
    if (!seen.insert(cell->getName()).second) duplicates.insert(cell->getName());
  }
  if (!duplicates.empty()) {
    QString text = QStringLiteral("The following cell names are duplicate: \n");
    for (const std::string& name : duplicates) text += QString::fromStdString(name) + QLatin1Char('\n');
    text += QStringLiteral("This may lead to confusion when specifying the biochemistry.");
    prompter.warning(QStringLiteral("Duplicate Cell Names"), text);
  }

  const std::vector<int> euler = compartment.getEulerCharacteristics();
  bool unusual = false;
  // A closed surface without a hole through it has the Euler characteristic 2, as a cube shows
  // with 8 corners - 12 edges + 6 faces = 2. A ring has 0 and so leads to the warning.
  for (int characteristic : euler) unusual = unusual || characteristic != 2;
  if (unusual) {
    prompter.warning(QStringLiteral("Unusual Cell shape detected"),
                     QStringLiteral("At least one cell has an unusual shape."));
  }

  tes::Prompter::FileRequest request;
  request.caption = QStringLiteral("Save Compartment definition");
  request.filter = QStringLiteral("Geometry (*.geo)");
  request.parent = this;
  QString name = prompter.saveFileName(request);
  // An empty name means the dialog was cancelled; the design still counts as unsaved if it was
  // changed.
  if (name.isEmpty()) return;
  // The name "two" becomes "two.geo" and "two.txt" becomes "two.txt.geo", while "two.GEO" stays as
  // typed.
  if (!name.endsWith(kGeoSuffix, Qt::CaseInsensitive)) name += kGeoSuffix;

  const std::string localName = QFile::encodeName(name).toStdString();
  QString reason;
  {
    const FileDiagnostics diagnostics;
    if (!compartment.save(localName)) {
      reason = diagnostics.reason(QString::fromStdString(localName));
      // Starts in lower case because it is put into the middle of the sentence built below. As in
      // loading, a non-empty reason is what marks the failure.
      if (reason.isEmpty()) reason = QStringLiteral("the file could not be written");
    }
  }
  if (!reason.isEmpty()) {
    tes::Prompter::Message failure;
    failure.icon = tes::Prompter::Icon::Critical;
    failure.title = QStringLiteral("Saving failed");
    failure.text = QStringLiteral("The attempt to save the compartment failed. ");
    failure.informativeText = QStringLiteral("Could not write ") + name + QStringLiteral(": ") + reason +
                              QStringLiteral(".\nNothing was saved; the design is still here. Save again into a folder "
                                             "you can write to.");
    // A path may contain characters that would otherwise be read as markup.
    failure.plainText = true;
    prompter.ask(failure);
    return;
  }
  // Reached only after the file was written, so a refused, cancelled or failed save leaves
  // savedDesign alone and closing the window still asks about the changes.
  rememberSavedDesign();
}

void ShapewrightWidget::about() { tes::Prompter::current().information(QStringLiteral("About"), aboutText()); }

/*
 * Builds the dialog for a concentration profile and records in mode_ why it closed. The two anchor
 * buttons close it as accepted with a pick mode; the owner then marks the point as set, puts the
 * mode back to Open and runs the same dialog again, so typed input survives between rounds. Apply
 * closes it only when validateInput finds no problem, after which getProfile hands out the values.
 * Cancel clears the input and returns to Idle. The profile choice decides whether the second point
 * takes part: with the constant profile it is disabled, not checked and read as 0.
 */
#include "tesSimulator/gui/slice/gradient_wizard.h"

#include "tesSimulator/gui/slice/slice_message.h"

#include "common/widgets/typed_numbers.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace Tessura {

namespace {

// The box entry, isConstant and profileTypeChanged share this text and compare by it; a differing
// spelling would make the constant profile demand a second anchor.
const char* const kConstant = "Constant";

}  // namespace

GradientWizard::GradientWizard(QStringList* species, QWidget* parent)
    : QDialog(parent), point1Label(QStringLiteral("Point 1 Not Set")), point2Label(QStringLiteral("Point 2 Not Set")),
      speciesList(species) {
  mainGrid = new QGridLayout(this);

  auto* speciesGroup = new QGroupBox(QStringLiteral("Set Species and Concentration Profile"), this);
  auto* speciesLayout = new QVBoxLayout(speciesGroup);
  speciesBox = new QComboBox(speciesGroup);
  speciesBox->setObjectName(QStringLiteral("speciesBox"));
  // The entries are copied here once, so a later change of the list does not reach the box; the
  // owner builds a new dialog for a new list.
  if (speciesList) speciesBox->addItems(*speciesList);
  profileBox = new QComboBox(speciesGroup);
  profileBox->setObjectName(QStringLiteral("profileBox"));
  // The order matters: getProfile hands out the index, and the owner takes 0 as constant and
  // anything else as linear.
  profileBox->addItems({QString::fromLatin1(kConstant), QStringLiteral("Linear Gradient")});
  speciesLayout->addWidget(speciesBox);
  speciesLayout->addWidget(profileBox);
  mainGrid->addWidget(speciesGroup, 0, 0, 1, -1);

  auto* anchorGroup = new QGroupBox(QStringLiteral("Set Anchor Points"), this);
  auto* anchorLayout = new QVBoxLayout(anchorGroup);
  point1Label.setObjectName(QStringLiteral("point1Label"));
  point2Label.setObjectName(QStringLiteral("point2Label"));
  point1Button = new QPushButton(QStringLiteral("Set First Anchor Point"), anchorGroup);
  point1Button->setObjectName(QStringLiteral("point1Button"));
  point2Button = new QPushButton(QStringLiteral("Set Second Anchor Point"), anchorGroup);
  point2Button->setObjectName(QStringLiteral("point2Button"));
  // Adding the labels to the layout makes the group box their parent although they are value
  // members. They are destroyed with the members, before the base class deletes its children, and
  // take themselves out of the group box then.
  anchorLayout->addWidget(&point1Label);
  anchorLayout->addWidget(point1Button);
  anchorLayout->addWidget(&point2Label);
  anchorLayout->addWidget(point2Button);
  mainGrid->addWidget(anchorGroup, 1, 0, Qt::AlignLeft);

  auto* concentrationGroup = new QGroupBox(QStringLiteral("Set Concentrations"), this);
  auto* concentrationGrid = new QGridLayout(concentrationGroup);
  const QString unit = QStringLiteral("(mol/l)");
  concentrationGrid->addWidget(new QLabel(QStringLiteral("Point1 Concentration %1 : ").arg(unit), concentrationGroup),
                               0, 0, Qt::AlignLeft);
  concentrationGrid->addWidget(new QLabel(QStringLiteral("Point2 Concentration %1 : ").arg(unit), concentrationGroup),
                               1, 0, Qt::AlignLeft);
  point1Edit = new QLineEdit(concentrationGroup);
  point1Edit->setObjectName(QStringLiteral("point1Edit"));
  point2Edit = new QLineEdit(concentrationGroup);
  point2Edit->setObjectName(QStringLiteral("point2Edit"));
  concentrationGrid->addWidget(point1Edit, 0, 1);
  concentrationGrid->addWidget(point2Edit, 1, 1);
  mainGrid->addWidget(concentrationGroup, 1, 1, Qt::AlignLeft);

  applyButton = new QPushButton(QStringLiteral("Apply Profile"), this);
  applyButton->setObjectName(QStringLiteral("applyButton"));
  cancelButton = new QPushButton(QStringLiteral("Cancel"), this);
  cancelButton->setObjectName(QStringLiteral("cancelButton"));
  mainGrid->addWidget(applyButton, 2, 0, Qt::AlignLeft);
  mainGrid->addWidget(cancelButton, 2, 1, Qt::AlignLeft);

  // Concentrations are never negative; no upper bound.
  tes::takeTypedNumbers(point1Edit, 0.0);
  tes::takeTypedNumbers(point2Edit, 0.0);

  // The QString overload of the signal is the one the slot takes; Qt 5 keeps it.
  connect(profileBox, SIGNAL(currentIndexChanged(QString)), this, SLOT(profileTypeChanged(QString)));
  connect(point1Button, &QPushButton::clicked, this, &GradientWizard::setPoint1);
  connect(point2Button, &QPushButton::clicked, this, &GradientWizard::setPoint2);
  // Both slots are virtual, so Apply goes through the validating override and Cancel through the
  // one that clears the input.
  connect(applyButton, &QPushButton::pressed, this, &GradientWizard::accept);
  connect(cancelButton, &QPushButton::pressed, this, &GradientWizard::reject);

  // The entries were added before the signal was connected, so the controls of the second point
  // are matched to the first entry by hand.
  profileTypeChanged(profileBox->currentText());
  // Enter in a field shall reach Apply; an anchor button left as auto default could take the key
  // and close the dialog for picking.
  point1Button->setAutoDefault(false);
  point2Button->setAutoDefault(false);
  applyButton->setDefault(true);
}

GradientWizard::~GradientWizard() = default;

// The flag is what validateInput asks for; the label only informs the user.
void GradientWizard::markPoint1Set() {
  point1Set = true;
  point1Label.setText(QStringLiteral("Point 1 Is Set"));
}

void GradientWizard::markPoint2Set() {
  point2Set = true;
  point2Label.setText(QStringLiteral("Point 2 Is Set"));
}

bool GradientWizard::isConstant() const { return profileBox->currentText() == QLatin1String(kConstant); }

// Disabling keeps the text of the second field, so it is there again when the user returns to the
// linear profile.
void GradientWizard::profileTypeChanged(QString text) {
  const bool twoAnchors = text != QLatin1String(kConstant);
  point2Edit->setEnabled(twoAnchors);
  point2Button->setEnabled(twoAnchors);
}

// Calls the base accept directly, because the override would validate and refuse to close while
// the anchor is still missing.
void GradientWizard::setPoint1() {
  mode_ = PickAnchor1;
  QDialog::accept();
}

void GradientWizard::setPoint2() {
  mode_ = PickAnchor2;
  QDialog::accept();
}

void GradientWizard::accept() {
  if (!validateInput()) return;
  mode_ = Apply;
  QDialog::accept();
}

// Resets before closing, so the owner finds Idle as soon as the dialog has returned.
void GradientWizard::reject() {
  reset();
  QDialog::reject();
}

// Leaves the mode at Idle, so a caller that wants to open the dialog sets the mode after this
// call. Going back to the first profile also disables the second point, through the change signal.
void GradientWizard::reset() {
  mode_ = Idle;
  point1Set = false;
  point2Set = false;
  point1Label.setText(QStringLiteral("Point 1 Not Set"));
  point2Label.setText(QStringLiteral("Point 2 Not Set"));
  point1Edit->clear();
  point2Edit->clear();
  speciesBox->setCurrentIndex(0);
  profileBox->setCurrentIndex(0);
}

// Collects the problems first and shows them together. With the constant profile, a set point 1,
// an acceptable first concentration and a species are enough, whatever the second point holds.
bool GradientWizard::validateInput() {
  const bool constant = isConstant();
  QString message;
  if (!point1Set) message += QStringLiteral("Point 1 is not set \n \n");
  if (!point2Set && !constant) message += QStringLiteral("Point 2 is not set \n \n");
  if (!point1Edit->hasAcceptableInput())
    message += QStringLiteral("The concentration for point 1 is not in an acceptable format: %1 \n \n")
                   .arg(point1Edit->text());
  if (!point2Edit->hasAcceptableInput() && !constant)
    message += QStringLiteral("The concentration for point 2 is not in an acceptable format: %1 \n \n")
                   .arg(point2Edit->text());
  if (speciesBox->currentText().isEmpty()) message += QStringLiteral("No species selected.");
  if (message.isEmpty()) return true;
  showSliceMessage(this,
                   QStringLiteral("Unable to apply concentration profile: \n -------------------------- \n \n") + message);
  return false;
}

bool GradientWizard::getProfile(int& profile, QString& species, double& concentration1, double& concentration2) {
  if (!validateInput()) return false;
  const std::optional<double> first = tes::typedNumber(point1Edit->text());
  const std::optional<double> second = isConstant() ? 0.0 : tes::typedNumber(point2Edit->text());
  // Nothing is written to the arguments until both numbers have been read, which keeps them
  // untouched on failure.
  if (!first || !second) return false;
  profile = profileBox->currentIndex();
  species = speciesBox->currentText();
  concentration1 = *first;
  concentration2 = *second;
  return true;
}

}  // namespace Tessura

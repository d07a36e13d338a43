// Netwright, the model editor: one main window over one model database.
#include "common/fatal.h"
#include "common/file_size_limit.h"
#include "common/widgets/message_box_prompter.h"
#include "common/widgets/unfocused_wheel_guard.h"
#include "modeldb/db/schema_resource.h"
#include "modeldb/share/tes_property.h"
#include "modeler/app/tes.h"

#include <QApplication>
#include <QDir>

int main(int argc, char** argv) {
  // A save past the user's file-size limit fails and is named in a box,
  // instead of the signal ending the program with the model's changes.
  tes::failWritesPastFileSizeLimit();
  QApplication app(argc, argv);
  tes::initPropertyResource();
  tes::db::ensureSqlSchemaResource();
  // These three key the settings store.
  QCoreApplication::setOrganizationName(tes::getProperty(QStringLiteral("organization_name")));
  QCoreApplication::setOrganizationDomain(tes::getProperty(QStringLiteral("organization_domain")));
  QCoreApplication::setApplicationName(QStringLiteral("netwright"));
  // Plug-ins beside the program come first; Qt's own folders stay on the
  // list so that the platform and database drivers of the system are found.
  QCoreApplication::addLibraryPath(QCoreApplication::applicationDirPath() + QDir::separator() +
                                   QStringLiteral("plugins"));
  // Scrolling an editor page must not change the combo or spin box the
  // pointer passes over.
  tes::UnfocusedWheelGuard wheelGuard;
  app.installEventFilter(&wheelGuard);
  tes::MessageBoxPrompter prompter;
  tes::Prompter::install(&prompter);
  // The model data the editor cannot go on from is named in a box.
  tes::reportFatalExitsInBoxes(QStringLiteral("Tessura Modeler"));
  Tes::init();
  const int result = QApplication::exec();
  tes::Prompter::install(nullptr);
  return result;
}

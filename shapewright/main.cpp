// Shapewright, the geometry designer: one window that edits one compartment.
#include "common/fatal.h"
#include "common/file_size_limit.h"
#include "common/widgets/message_box_prompter.h"
#include "shapewright/shapewright_widget.h"

#include <QApplication>
#include <QIcon>
#include <QLocale>
#include <QSurfaceFormat>
#include <QVTKOpenGLNativeWidget.h>

int main(int argc, char** argv) {
  tes::failWritesPastFileSizeLimit();
  // Validators follow the default locale and the model reads numbers in C
  // notation: both agree on the C locale.
  QLocale::setDefault(QLocale::c());
  // The 3-D view needs its OpenGL format before the application exists.
  QSurfaceFormat::setDefaultFormat(QVTKOpenGLNativeWidget::defaultFormat());
  QApplication app(argc, argv);
  tes::MessageBoxPrompter prompter;
  tes::Prompter::install(&prompter);
  // A check that should never fail says so in a box before the program ends.
  tes::reportFatalExitsInBoxes(QStringLiteral("Tessura Shapewright"));

  ShapewrightWidget window(nullptr);
  QApplication::setWindowIcon(QIcon(QStringLiteral(":ShapewrightIcon")));
  window.show();
  const int result = QApplication::exec();
  tes::Prompter::install(nullptr);
  return result;
}

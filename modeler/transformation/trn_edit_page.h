#pragma once

class QWidget;
class TesWidget;

// Makes the transformation page for the shell's page factory, which cannot
// see the page's form.
TesWidget* createTrnEditPage(QWidget* parent);

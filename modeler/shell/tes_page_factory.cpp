/*
 * Turns a page key into the widget the main window shows: create picks the editor or summary for
 * the key, and a key that matches none gets a placeholder labelled through pageName. Nothing made
 * here is remembered, so keeping one page per key is the caller's job.
 */
#include "modeler/shell/tes_page_factory.h"

#include "modeler/summary/model_summary.h"
#include "modeler/interaction/mli_edit.h"
#include "modeler/molecule/mol_edit.h"
#include "modeler/complex/cpx_edit.h"
#include "modeler/alias/cpa_edit.h"
#include "modeler/transformation/trn_edit_page.h"
#include "modeler/association/cai_edit_factory.h"
#include "modeler/dissociation/cad_edit.h"

#include <QGridLayout>
#include <QLabel>

// The layout is set on the page itself, so its single cell fills the page and the label stays
// centred at any size.
TesPlaceholderPage::TesPlaceholderPage(const QString& pageName, QWidget* parent)
    : TesWidget(parent), pageName_(pageName) {
  auto* layout = new QGridLayout(this);
  auto* label = new QLabel(QStringLiteral("The %1 is not built yet.").arg(pageName), this);
  label->setObjectName(QStringLiteral("label_placeholder"));
  label->setAlignment(Qt::AlignCenter);
  QFont font = label->font();
  font.setPointSize(14);
  font.setItalic(true);
  label->setFont(font);
  layout->addWidget(label, 0, 0);
}

// The names carry no article because the placeholder's text puts "The" before them: key 0 would
// read "The molecule editor is not built yet."
QString TesDefaultPageFactory::pageName(int key) {
  switch (key) {
    case MolEditPage: return QStringLiteral("molecule editor");
    case MliEditPage: return QStringLiteral("molecule-interaction editor");
    case CpxEditPage: return QStringLiteral("complex editor");
    case ResultCpxEditPage: return QStringLiteral("result complex editor");
    case CpaEditPage: return QStringLiteral("complex-alias editor");
    case TrnEditPage: return QStringLiteral("transformation editor");
    case CaiEditPage: return QStringLiteral("association editor");
    case CadEditPage: return QStringLiteral("dissociation editor");
    case ModelSummaryPage: return QStringLiteral("model summary");
    default: return QString();
  }
}

// All nine keys of TesPageKey are matched before the last line. A key added to the enum gets the
// placeholder until it has a line here, and needs a case in pageName too, or the placeholder has
// no name to show.
TesWidget* TesDefaultPageFactory::create(int key, QWidget* parent) {
  if (key == ModelSummaryPage) return new ModelSummary(parent);
  if (key == MolEditPage) return new MolEdit(parent);
  if (key == MliEditPage) return new MliEdit(parent);
  if (key == CpxEditPage || key == ResultCpxEditPage) {
    // The second instance defines the result complex of an association.
    auto* page = new CpxEdit(parent);
    // Both keys give the same class, so this mode is what tells the two pages apart: 1 for key 3,
    // 0 for key 2.
    page->setSaveAndBackMode(key == ResultCpxEditPage ? 1 : 0);
    return page;
  }
  if (key == CpaEditPage) return new CpaEdit(parent);
  if (key == TrnEditPage) return createTrnEditPage(parent);
  if (key == CaiEditPage) return tes::createCaiEdit(parent);
  if (key == CadEditPage) return new CadEdit(parent);
  return new TesPlaceholderPage(pageName(key), parent);
}

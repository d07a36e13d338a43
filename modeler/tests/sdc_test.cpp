// The entity base: row texts, property signals, tree operations, kind tests
// and the graphics-information XML written and read back.
#include "modeler/entities/sdc.h"
#include "modeler/entities/sdc_bst.h"
#include "modeler/entities/sdc_mcp.h"
#include "modeler/entities/sdc_mol.h"
#include "modeler/entities/tes_share_xml.h"
#include "modeler/scenes/tes_scene.h"

#include "common/testsupport/diagnostic_capture.h"
#include "modeldb/tests/support/temp_model_db.h"
#include "modeler/tests/molecule_drawing.h"

#include <QDomDocument>
#include <QDomElement>
#include <QPointer>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

using tes::test::DiagnosticCapture;
using tes::test::MoleculeDrawing;

// Reads only a direct boundingRect child. An entity without one hands over a null element, which
// getBoundingRectFromElt reports and answers with a rectangle of zeros.
QRectF rectOf(const QDomElement& entity) {
  return tgs::getBoundingRectFromElt(entity.firstChildElement(QStringLiteral("boundingRect")));
}

// A row text is built from the kind's title, a number counted from 1 if the entity has a parent,
// and the short name or its placeholder. Each part is changed on its own here, so a failure points
// at the part that broke.
TEST(SdcRowText, FollowsTitleNameAndPosition) {
  SdcMol mol;
  EXPECT_EQ(mol.text(), QStringLiteral("Molecule: ShortName not defined"));
  mol.setProperty(SdcKey::shortName, QStringLiteral("Grb2"));
  EXPECT_EQ(mol.text(), QStringLiteral("Molecule: Grb2"));

  // The molecule is a local object declared before the holder, so the holder's destructor runs
  // first. It is therefore taken out again by removeChildSdc, which releases a child without
  // destroying it.
  Sdc holder;
  holder.addChildSdc(&mol, false);
  EXPECT_EQ(mol.text(), QStringLiteral("Molecule 1: Grb2"));
  holder.removeChildSdc(&mol);

  // Sites are numbered across the molecule's components: 2 | 3 sites.
  TesScene scene;
  MoleculeDrawing draw(scene);
  SdcMol grb2;
  SdcMcp* sh3 = draw.addComponent(&grb2, QRectF(0, 0, 40, 20), QStringLiteral("SH3"));
  SdcMcp* sh2 = draw.addComponent(&grb2, QRectF(50, 0, 40, 20), QStringLiteral("SH2"));
  draw.addSite(sh3, QRectF(0, 0, 10, 10));
  draw.addSite(sh3, QRectF(10, 0, 10, 10));
  draw.addSite(sh2, QRectF(0, 0, 10, 10));
  draw.addSite(sh2, QRectF(10, 0, 10, 10));
  // The two sites of sh3 are counted first and this is the third of sh2, so its number is 2 + 3 =
  // 5. Numbering within the component alone would give 3.
  SdcBst* pY = draw.addSite(sh2, QRectF(20, 0, 10, 10), QStringLiteral("pY"));
  EXPECT_EQ(sh2->text(), QStringLiteral("Molecule component 2: SH2"));
  EXPECT_EQ(pY->text(), QStringLiteral("Binding site 5: pY"));

  // A blank name shows the placeholder but is stored as given.
  pY->setProperty(SdcKey::shortName, QStringLiteral("   "));
  EXPECT_EQ(pY->text(), QStringLiteral("Binding site 5: ShortName not defined"));
  EXPECT_EQ(pY->getProperty(SdcKey::shortName), QStringLiteral("   "));
}

// setProperty stores whatever it is given, but signals only if the new value differs from the old
// one and is not empty. Code that relies on the signal alone therefore misses an emptied property.
TEST(SdcProperties, SignalOnlyChangesToNonEmptyValues) {
  Sdc root;
  auto* child = new Sdc();
  root.addChildSdc(child, true);
  // The spies are attached after the child was added, so the counts start from the property
  // changes alone. propertyChanged carries the key and the new value; signal_changed is also
  // repeated by the ancestors.
  QSignalSpy changedHere(child, &Sdc::propertyChanged);
  QSignalSpy changedHereAny(child, &Sdc::signal_changed);
  QSignalSpy changedAtRoot(&root, &Sdc::signal_changed);

  child->setProperty(SdcKey::annotation, QStringLiteral("note"));
  ASSERT_EQ(changedHere.count(), 1);
  EXPECT_EQ(changedHere.at(0).at(0).toInt(), SdcKey::annotation);
  EXPECT_EQ(changedHere.at(0).at(1).toString(), QStringLiteral("note"));
  EXPECT_EQ(changedHereAny.count(), 1);
  EXPECT_EQ(changedAtRoot.count(), 1) << "every ancestor hears of the change";

  child->setProperty(SdcKey::annotation, QStringLiteral("note"));  // same value
  child->setProperty(SdcKey::annotation, QString());               // emptied quietly
  // Neither call signals: the first changes nothing, and the second does change the store, as the
  // empty value read back below shows, but without a word to the child's listeners or the root's.
  EXPECT_EQ(changedHere.count(), 1);
  EXPECT_EQ(changedAtRoot.count(), 1);
  EXPECT_TRUE(child->getProperty(SdcKey::annotation).isEmpty());

  // The stored short name is still empty here, so three blanks are both different and non-empty,
  // and the count goes from 1 to 2. Values are not trimmed before that test.
  child->setProperty(SdcKey::shortName, QStringLiteral("   "));
  EXPECT_EQ(changedHere.count(), 2) << "blanks are a value";
}

// What the user types: emptying a field is a change the page must hear of,
// unlike the quiet store of an empty value in setProperty.
TEST(SdcProperties, AnEditedFieldSignalsEveryChangeIncludingEmptying) {
  struct Step {
    const char* value;
    int changes;  // signal_changed at the root after this step, counted from the start
  };
  // The counts are running totals, since the spy is never cleared: setting "note" gives 1,
  // repeating it adds nothing, emptying gives 2, emptying again adds nothing, and "again" gives 3.
  // Repeated values stay silent here too; only the handling of empty values differs from
  // setProperty.
  const Step steps[] = {{"note", 1}, {"note", 1}, {"", 2}, {"", 2}, {"again", 3}};
  Sdc root;
  auto* child = new Sdc();
  root.addChildSdc(child, true);
  QSignalSpy changedAtRoot(&root, &Sdc::signal_changed);
  for (const Step& step : steps) {
    SCOPED_TRACE(step.value);
    child->setEditedProperty(SdcKey::annotation, QString::fromUtf8(step.value));
    EXPECT_EQ(child->getProperty(SdcKey::annotation), QString::fromUtf8(step.value));
    EXPECT_EQ(changedAtRoot.count(), step.changes);
  }
}

// An addition is announced by the root for descendants at deeper levels as well, so a listener
// needs to connect to the root only. The spy is in place before the first addition and so sees
// both.
TEST(SdcTree, AddingReachesTheRootAndNumbersChildren) {
  Sdc root;
  auto* middle = new Sdc();
  QSignalSpy added(&root, &Sdc::childSdcAdded);
  root.addChildSdc(middle, true);
  auto* leaf = new Sdc();
  middle->addChildSdc(leaf, true);
  ASSERT_EQ(added.count(), 2);
  // The second announcement is the one for the leaf, and its argument is the new entity itself,
  // not the parent that received it.
  EXPECT_EQ(added.at(1).at(0).value<Sdc*>(), leaf) << "the root announces grandchildren too";
  EXPECT_EQ(leaf->getRootSdc(), &root);
  // Only direct children are rows of an entity: the leaf lies under middle, so the root still has
  // one row.
  EXPECT_EQ(root.rowCount(), 1);
  EXPECT_FALSE(middle->isEditable());
}

// The occurrence number counts from 1 among the children that share an id, while getChildSdcAt
// counts from 0 over all children. Mixing the two up gives a neighbour or nullptr.
TEST(SdcTree, LookupByIdCountsOccurrencesInChildOrder) {
  Sdc root;
  Sdc* children[3];
  const QString ids[] = {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("a")};
  for (int i = 0; i < 3; ++i) {
    children[i] = new Sdc();
    root.addChildSdc(children[i], true);
    children[i]->setProperty(SdcKey::orvixId, ids[i]);
  }
  EXPECT_EQ(root.getChildSdcByOrvixId(QStringLiteral("a"), 1), children[0]);
  // With the ids a, b, a the second "a" is the third child; the "b" between them is skipped
  // without being counted.
  EXPECT_EQ(root.getChildSdcByOrvixId(QStringLiteral("a"), 2), children[2]);
  // A lookup that cannot be met answers nullptr: an occurrence past the last match, an occurrence
  // of 0, an empty id, and positions just outside 0 to 2. Callers have to test the result before
  // using it.
  EXPECT_EQ(root.getChildSdcByOrvixId(QStringLiteral("a"), 3), nullptr);
  EXPECT_EQ(root.getChildSdcByOrvixId(QStringLiteral("a"), 0), nullptr);
  EXPECT_EQ(root.getChildSdcByOrvixId(QString(), 1), nullptr);
  EXPECT_EQ(root.getChildSdcAt(3), nullptr);
  EXPECT_EQ(root.getChildSdcAt(-1), nullptr);
}

// Removal hands the child back to the caller, who must destroy it. The molecule is declared first
// and so outlives both released components, which keeps the parent link left in the first one
// pointing at a living object.
TEST(SdcTree, RemovingRenumbersAndReleasesWithoutDestroying) {
  SdcMol mol;
  auto* first = new SdcMcp();
  auto* second = new SdcMcp();
  mol.addSdcMcp(first);
  mol.addSdcMcp(second);
  second->setProperty(SdcKey::shortName, QStringLiteral("B"));
  ASSERT_EQ(second->text(), QStringLiteral("Molecule component 2: B"));

  mol.removeChildSdc(first);
  // The remaining siblings close the gap at once: the second component moves from number 2 to 1
  // and its row text is rewritten without a further call.
  EXPECT_EQ(second->text(), QStringLiteral("Molecule component 1: B"));
  EXPECT_EQ(first->getParentSdc(), &mol) << "the parent link stays until detachFromParent";
  // The index is looked up among the parent's present children, so an entity that was removed gets
  // -1 although its parent link is still set. A non-null parent is thus no proof of membership.
  EXPECT_EQ(first->getIndexInParent(), -1);
  EXPECT_EQ(mol.rowCount(), 1);
  std::unique_ptr<SdcMcp> released(first);  // ours now

  // Unlike removeChildSdc, this call settles both sides: the row leaves the molecule and the
  // child's own parent link becomes null.
  second->detachFromParent();
  EXPECT_EQ(second->getParentSdc(), nullptr);
  EXPECT_EQ(mol.rowCount(), 0);
  std::unique_ptr<SdcMcp> alsoReleased(second);
}

// clear works in place: the entity itself survives, while its subtree is deleted and its
// properties, highlight and parent link are reset. Pointers to former children must not be used
// afterwards.
TEST(SdcTree, ClearDestroysRowChildrenAndResetsTheEntity) {
  Sdc holder;
  SdcMol mol;
  holder.addChildSdc(&mol, false);
  auto* mcp = new SdcMcp();
  mol.addSdcMcp(mcp);
  auto* bst = new SdcBst();
  mcp->addSdcBst(bst);
  // A QPointer turns null when its object is destroyed, so the deletion can be checked without
  // touching freed memory. The site is watched as well, to show that the whole subtree goes and
  // not just the first level.
  QPointer<SdcMcp> mcpAlive(mcp);
  QPointer<SdcBst> bstAlive(bst);
  mol.setProperty(SdcKey::shortName, QStringLiteral("Grb2"));
  mol.setHighlight(true, false);

  mol.clear();
  EXPECT_TRUE(mcpAlive.isNull());
  EXPECT_TRUE(bstAlive.isNull());
  // The row text is refreshed before the parent link goes; it loses the
  // number at the next renumbering.
  EXPECT_EQ(mol.text(), QStringLiteral("Molecule 1: ShortName not defined"));
  EXPECT_EQ(mol.getParentSdc(), nullptr);
  EXPECT_FALSE(mol.isHighlighted());
  EXPECT_TRUE(mol.isEmpty());
  // clear dropped the link from the molecule's side only. The holder is destroyed before the
  // molecule, so the row is taken out of it while both still live.
  holder.removeChildSdc(&mol);
}

// For the base class, emptiness depends on stored values and children: storing an empty value
// leaves the entity empty, and one child is enough to end that.
TEST(SdcTree, EmptinessAndBoundsOfAnEntityWithoutChildren) {
  Sdc entity;
  entity.setProperty(SdcKey::fullName, QString());
  EXPECT_TRUE(entity.isEmpty());
  EXPECT_EQ(entity.getSceneBoundingRect(), QRectF(0, 0, 0, 0));
  entity.addChildSdc(new Sdc(), true);
  EXPECT_FALSE(entity.isEmpty());
  // Components and sites never count as empty here, even when freshly made without a name or an
  // id. A molecule differs, being empty again after clear.
  EXPECT_FALSE(SdcMcp().isEmpty());
  EXPECT_FALSE(SdcBst().isEmpty());
}

// Every kind is asked every question, so an override that answers yes for a second kind fails too.
// The type codes run 0 for a site, 1 for a component and 2 for a molecule, and the same codes are
// written to the XML as sdcType.
TEST(SdcKinds, EachClassAnswersForItsOwnKindOnly) {
  SdcMol mol;
  SdcMcp mcp;
  SdcBst bst;
  Sdc base;
  struct Row {
    Sdc* entity;
    int type;
    const char* title;
    const char* tag;
    bool isMol, isMcp, isBst;
  };
  const Row rows[] = {
      {&mol, 2, "Molecule", "mol", true, false, false},
      {&mcp, 1, "Molecule component", "mcp", false, true, false},
      {&bst, 0, "Binding site", "bst", false, false, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.title);
    EXPECT_EQ(row.entity->getSdcType(), row.type);
    EXPECT_EQ(row.entity->getItemTitle(), QString::fromLatin1(row.title));
    EXPECT_EQ(row.entity->getDomXmlTag(), QString::fromLatin1(row.tag));
    EXPECT_EQ(row.entity->isSdcMol(), row.isMol);
    EXPECT_EQ(row.entity->isSdcMcp(), row.isMcp);
    EXPECT_EQ(row.entity->isSdcBst(), row.isBst);
    EXPECT_EQ(row.entity->toSdcMol() != nullptr, row.isMol);
    EXPECT_EQ(row.entity->toSdcMcp() != nullptr, row.isMcp);
    EXPECT_EQ(row.entity->toSdcBst() != nullptr, row.isBst);
    EXPECT_EQ(row.entity->toSdc(), row.entity);
    // The kinds built on this base later answer nothing here.
    EXPECT_FALSE(row.entity->isSdcCpx() || row.entity->isSdcMli() || row.entity->isSdcCxi() ||
                 row.entity->isSdcTrn() || row.entity->isSdcBstBst() || row.entity->isSdcBstBstMli() ||
                 row.entity->isSdcBstBstCpx() || row.entity->isSdcBstBstCxi() || row.entity->isSdcSpare());
    EXPECT_EQ(row.entity->toSdcCpx(), nullptr);
  }
  // The conversion is also asked through a base pointer, as code walking the tree would hold it,
  // and must give back the same object.
  EXPECT_EQ(static_cast<Sdc*>(&mol)->toSdcMol(), &mol);

  // Tags by type code; codes without a tag are reported.
  const std::pair<int, const char*> tags[] = {{3, "mli"}, {4, "cpx"}, {5, "cxi"}, {7, "cel"}};
  // The tag follows the type code that was set and not the C++ class, so one plain base object can
  // stand in for several kinds.
  for (const auto& [code, tag] : tags) {
    base.setSdcType(code);
    EXPECT_EQ(base.getDomXmlTag(), QString::fromLatin1(tag));
  }
  DiagnosticCapture capture;
  base.setSdcType(6);
  // The title is set because the report ends with it. Code 6 has no tag, so the answer is an empty
  // string plus that report, and a caller that ignores the report goes on with an empty tag name.
  base.setItemTitle(QStringLiteral("Transformation"));
  EXPECT_TRUE(base.getDomXmlTag().isEmpty());
  EXPECT_TRUE(capture.contains(
      QStringLiteral("QString Sdc::getDomXmlTag() const Undefined domeXml tag for Transformation")))
      << capture.text().toStdString();
}

// highlightSdc moves the mark to one entity: it clears the molecule and the other component with
// its sites, then marks the target, without visiting the target's own sites.
TEST(SdcHighlight, TargetingAComponentLeavesItsSitesAlone) {
  TesScene scene;
  MoleculeDrawing draw(scene);
  SdcMol mol;
  SdcMcp* a = draw.addComponent(&mol, QRectF(0, 0, 40, 20));
  SdcMcp* b = draw.addComponent(&mol, QRectF(50, 0, 40, 20));
  SdcBst* siteA = draw.addSite(a, QRectF(0, 0, 10, 10));
  SdcBst* siteB = draw.addSite(b, QRectF(0, 0, 10, 10));
  mol.setHighlight(true);
  // This has to hold before the call below, because siteA's mark afterwards is only a leftover of
  // setHighlight(true), which reached the sites as well. Without it the later check would prove
  // nothing.
  ASSERT_TRUE(siteA->getTesEllipseItemBst()->isHighlighted());

  mol.highlightSdc(a);
  EXPECT_FALSE(mol.isHighlighted());
  EXPECT_TRUE(a->getTesEllipseItemMcp()->isHighlighted());
  EXPECT_TRUE(siteA->getTesEllipseItemBst()->isHighlighted()) << "the target's own sites are not touched";
  EXPECT_FALSE(b->getTesEllipseItemMcp()->isHighlighted());
  EXPECT_FALSE(siteB->getTesEllipseItemBst()->isHighlighted());
}

// The example molecule: one component ellipse at (-60, -25, 120, 50) with
// one site at (50, -5, 10, 10) in scene coordinates.
TEST(SdcGraphicsInfo, WritesOffsetsFromTheParentsCorner) {
  TesScene scene;
  MoleculeDrawing draw(scene);
  SdcMol mol;
  mol.setProperty(SdcKey::orvixId, QStringLiteral("mol-000001"));
  SdcMcp* mcp = draw.addComponent(&mol, QRectF(-60, -25, 120, 50));
  mcp->setProperty(SdcKey::orvixId, QStringLiteral("mcp-000001"));
  draw.addSite(mcp, QRectF(110, 20, 10, 10));  // (50, -5) in the scene
  draw.addSite(mcp, QRectF(0, 20, 10, 10));    // never stored: empty id

  const QString text = mol.getGraphicsInfo();
  EXPECT_TRUE(text.startsWith(QStringLiteral("<!DOCTYPE doc>"))) << text.toStdString();
  const QDomDocument doc = TesShareXml::parseGraphicsInfo(text);
  EXPECT_EQ(doc.documentElement().tagName(), QStringLiteral("schema"));
  const QDomElement molElt = TesShareXml::getEntityElement(doc, QStringLiteral("mol"));
  ASSERT_FALSE(molElt.isNull());
  EXPECT_EQ(molElt.attribute(QStringLiteral("orvixId")), QStringLiteral("mol-000001"));
  EXPECT_FALSE(molElt.hasAttribute(QStringLiteral("posIndex")));
  EXPECT_EQ(molElt.attribute(QStringLiteral("sdcType")), QStringLiteral("2"));
  EXPECT_EQ(molElt.firstChildElement().tagName(), QStringLiteral("boundingRect")) << "the rectangle comes first";
  // The molecule has no parent, so its rectangle is in scene coordinates, and with a single
  // component it equals that component's rectangle.
  EXPECT_EQ(rectOf(molElt), QRectF(-60, -25, 120, 50));

  const QDomElement mcpElt = TesShareXml::getEltChildSdcAtPosIndex(molElt, QStringLiteral("mcp"), QStringLiteral("0"));
  // The component's corner coincides with the molecule's, so its offset is (-60 - -60, -25 - -25)
  // = (0, 0). The site is in turn measured from the component: 50 - -60 = 110 and -5 - -25 = 20.
  EXPECT_EQ(rectOf(mcpElt), QRectF(0, 0, 120, 50));
  const QDomElement bst0 = TesShareXml::getEltChildSdcAtPosIndex(mcpElt, QStringLiteral("bst"), QStringLiteral("0"));
  EXPECT_EQ(rectOf(bst0), QRectF(110, 20, 10, 10));
  EXPECT_EQ(bst0.attribute(QStringLiteral("sdcType")), QStringLiteral("0"));
  // posIndex counts from 0 within the parent, unlike the numbers in the row texts, which start at
  // 1. The top entity carries no posIndex.
  const QDomElement bst1 = TesShareXml::getEltChildSdcAtPosIndex(mcpElt, QStringLiteral("bst"), QStringLiteral("1"));
  ASSERT_FALSE(bst1.isNull());
  // attribute() answers an empty string for a missing attribute too, so its presence is checked
  // first: an entity that was never stored still writes orvixId, with an empty value.
  EXPECT_TRUE(bst1.hasAttribute(QStringLiteral("orvixId")));
  EXPECT_TRUE(bst1.attribute(QStringLiteral("orvixId")).isEmpty());
}

// Coordinates are written in the shortest form with up to six significant digits, so a drawing
// read back can differ slightly from the one that was saved.
TEST(SdcGraphicsInfo, NumbersKeepSixSignificantDigits) {
  TesScene scene;
  MoleculeDrawing draw(scene);
  SdcMol mol;
  draw.addComponent(&mol, QRectF(1234.5678, 12.5, 0.0000123456, 40));
  const QDomElement rect = TesShareXml::getEntityElement(TesShareXml::parseGraphicsInfo(mol.getGraphicsInfo()),
                                                         QStringLiteral("mol"))
                               .firstChildElement(QStringLiteral("boundingRect"));
  // 1234.5678 is cut to six digits and comes back about 0.002 larger, 12.5 gets no trailing zeros,
  // and a very small width switches to exponent form, which a reader must therefore accept.
  EXPECT_EQ(rect.attribute(QStringLiteral("x")), QStringLiteral("1234.57"));
  EXPECT_EQ(rect.attribute(QStringLiteral("y")), QStringLiteral("12.5"));
  EXPECT_EQ(rect.attribute(QStringLiteral("w")), QStringLiteral("1.23456e-05"));
}

// A position must name exactly one child of the given tag. No match and several matches both give
// a null element, each with its own report, so that no drawing is taken from an ambiguous record.
TEST(SdcGraphicsInfo, LookupByPositionReportsMissingAndDuplicates) {
  QDomDocument doc;
  ASSERT_TRUE(doc.setContent(QStringLiteral("<mol><mcp posIndex=\"0\"/><mcp posIndex=\"1\"/><mcp posIndex=\"1\"/>"
                                            "<bst posIndex=\"2\"/></mol>")));
  const QDomElement mol = doc.documentElement();
  const QString where = QStringLiteral(
      "Error found at QDomElement TesShareXml::getEltChildSdcAtPosIndex(const QDomElement & domElt, const QString & "
      "childTag, const QString & posIndex)");
  DiagnosticCapture capture;
  EXPECT_FALSE(TesShareXml::getEltChildSdcAtPosIndex(mol, QStringLiteral("mcp"), QStringLiteral("0")).isNull());
  EXPECT_TRUE(capture.lines().isEmpty());
  // Two mcp elements claim position 1. The first is not preferred over the second; the lookup
  // refuses both.
  EXPECT_TRUE(TesShareXml::getEltChildSdcAtPosIndex(mol, QStringLiteral("mcp"), QStringLiteral("1")).isNull());
  EXPECT_TRUE(capture.contains(where + QStringLiteral(" multiple records with same posIndex")))
      << capture.text().toStdString();
  // Position 2 does exist, but on a bst element. The tag is part of the match, so this counts as
  // not found.
  EXPECT_TRUE(TesShareXml::getEltChildSdcAtPosIndex(mol, QStringLiteral("mcp"), QStringLiteral("2")).isNull());
  EXPECT_TRUE(capture.contains(where + QStringLiteral(": not found")));

  // The earlier reports are dropped so that the next check can only be met by the rectangle
  // reader.
  capture.clear();
  EXPECT_EQ(tgs::getBoundingRectFromElt(QDomElement()), QRectF(0, 0, 0, 0));
  EXPECT_TRUE(capture.contains(
      QStringLiteral("Error found at QRectF tgs::getBoundingRectFromElt(const QDomElement & domEltBoundingRect)")));
  QDomDocument partial;
  ASSERT_TRUE(partial.setContent(QStringLiteral("<boundingRect x=\"3\" w=\"oops\" h=\"4\"/>")));
  // Each attribute is read on its own: the missing y and the unreadable w become 0, while the good
  // x and h keep their 3 and 4.
  EXPECT_EQ(tgs::getBoundingRectFromElt(partial.documentElement()), QRectF(3, 0, 0, 4));
}

// Broken text and absent text both give a document without a root, but only the broken one is
// reported. Callers can treat the two alike by testing documentElement() for null.
TEST(SdcGraphicsInfo, UnreadableTextIsAnEmptyDocument) {
  DiagnosticCapture capture;
  const QDomDocument broken = TesShareXml::parseGraphicsInfo(QStringLiteral("<schema><mol orvixId=\"m\"></schema>"));
  EXPECT_TRUE(broken.documentElement().isNull());
  EXPECT_TRUE(capture.containsPrefix(QStringLiteral("Error found at "))) << capture.text().toStdString();

  capture.clear();
  EXPECT_TRUE(TesShareXml::parseGraphicsInfo(QString()).documentElement().isNull());
  EXPECT_TRUE(capture.lines().isEmpty()) << "an entity never drawn is no error";

  // An external entity is never fetched: its reference does not become text.
  const QDomDocument withEntity = TesShareXml::parseGraphicsInfo(QStringLiteral(
      "<!DOCTYPE doc [<!ENTITY secret SYSTEM \"file:///etc/hostname\">]>"
      "<schema><mol orvixId=\"&secret;\"/></schema>"));
  // Nested internal entities are not expanded without bound.
  QString laughs = QStringLiteral("<!DOCTYPE doc [<!ENTITY l0 \"lol\">");
  // Each level refers ten times to the one before, so full expansion of l9 would give 10 to the
  // power of 9 copies of "lol", from a text of well under a thousand characters.
  for (int i = 1; i < 10; ++i)
    laughs += QStringLiteral("<!ENTITY l%1 \"%2\">").arg(i).arg(QStringLiteral("&l%1;").arg(i - 1).repeated(10));
  laughs += QStringLiteral("]><schema><mol orvixId=\"&l9;\"/></schema>");
  const QDomDocument bomb = TesShareXml::parseGraphicsInfo(laughs);
  // The bound is loose on purpose of the check: a document refused outright passes as well, since
  // null elements answer with an empty attribute. The same holds for the id tested below.
  EXPECT_LT(bomb.documentElement().firstChildElement().attribute(QStringLiteral("orvixId")).size(), 100000);

  const QString id = withEntity.documentElement().firstChildElement(QStringLiteral("mol")).attribute(
      QStringLiteral("orvixId"));
  EXPECT_TRUE(id.isEmpty()) << id.toStdString();
}

}  // namespace

namespace {

// The schema element counts as the first level, so nested(3) holds two mol elements inside it and
// nested(1) is the schema alone.
QString nested(int depth) {
  return QStringLiteral("<schema>") + QStringLiteral("<mol>").repeated(depth - 1) +
         QStringLiteral("</mol>").repeated(depth - 1) + QStringLiteral("</schema>");
}

// A drawn molecule as the writer stores it, with `tail` after the text.
QString storedMolecule(const QString& tail = QString()) {
  return QStringLiteral("<!DOCTYPE doc>\n<schema>\n <mol orvixId=\"mol-000001\" sdcType=\"2\">\n"
                        "  <boundingRect x=\"-60\" y=\"-25\" w=\"120\" h=\"50\"/>\n </mol>\n</schema>\n") +
         tail;
}

// Texts a damaged or hostile model file may hold: each is refused before the
// DOM parser sees it (deep nesting overflows its stack, entities multiply
// the text), and refused means an empty document. Their neighbours that the
// writer could make are read.
TEST(SdcGraphicsInfo, HostileTextsAreRefusedBeforeParsing) {
  // The text stays near 25,000 characters, yet 1,000 uses of a 20,000 character entity would
  // expand to 20 million. It must be refused for its declarations and not for its length.
  const QString bigEntity = QStringLiteral("x").repeated(20000);
  const QString entityUsedOften = QStringLiteral("<!DOCTYPE doc [<!ENTITY big \"%1\">]><schema><mol orvixId=\"%2\"/></schema>")
                                      .arg(bigEntity, QStringLiteral("&big;").repeated(1000));
  const int maxDepth = TesShareXml::kMaxGraphicsInfoDepth;
  QString longest = storedMolecule();
  // Blanks after the root element are allowed in XML, so the padding changes the length and
  // nothing else. The text then has exactly the permitted number of characters.
  longest += QStringLiteral(" ").repeated(TesShareXml::kMaxGraphicsInfoLength - longest.size());
  struct Case {
    const char* name;
    QString text;
    const char* problem;  // empty: the text is read
  };
  // The limits are tested in pairs, the last accepted value and the first refused one, and are
  // taken from TesShareXml so that the cases follow a changed limit. The last case loses its final
  // five characters, which leaves the closing tag as "</sch".
  const Case cases[] = {
      {"as written", storedMolecule(), ""},
      {"nested as deep as allowed", nested(maxDepth), ""},
      {"one level deeper", nested(maxDepth + 1), "nest deeper than"},
      {"30,000 levels", nested(30000), "nest deeper than"},
      {"as long as allowed", longest, ""},
      {"one character longer", longest + QLatin1Char(' '), "characters, more than"},
      {"an entity used 1,000 times", entityUsedOften, "declarations"},
      {"an empty internal subset", QStringLiteral("<!DOCTYPE doc []><schema/>"), "declarations"},
      {"an external document type", QStringLiteral("<!DOCTYPE doc SYSTEM \"file:///etc/hostname\"><schema/>"),
       "external id"},
      {"an undeclared entity", QStringLiteral("<schema><mol orvixId=\"&secret;\"/></schema>"), "line 1"},
      {"a second root", storedMolecule(QStringLiteral("<schema><mol orvixId=\"mol-000002\"/></schema>")),
       "line 7"},
      {"cut before the end", storedMolecule().left(storedMolecule().size() - 5), "line"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The problem is fetched before the capture begins, so the captured lines can only come from
    // parseGraphicsInfo.
    const QString problem = TesShareXml::findGraphicsInfoProblem(c.text);
    DiagnosticCapture capture;
    const QDomDocument doc = TesShareXml::parseGraphicsInfo(c.text);
    // Accepted text must pass in silence: no problem, a schema root and no report.
    if (*c.problem == '\0') {
      EXPECT_TRUE(problem.isEmpty()) << problem.toStdString();
      EXPECT_EQ(doc.documentElement().tagName(), QStringLiteral("schema"));
      EXPECT_TRUE(capture.lines().isEmpty()) << capture.text().toStdString();
    } else {
      EXPECT_TRUE(problem.contains(QLatin1String(c.problem))) << problem.toStdString();
      EXPECT_TRUE(doc.documentElement().isNull());
      // The report has to quote the very problem that findGraphicsInfoProblem returned, which ties
      // the two functions to one verdict.
      EXPECT_TRUE(capture.text().contains(QStringLiteral("the graphics information is refused (") + problem + ")"))
          << capture.text().toStdString();
    }
  }
}

// Numbers that are no finite decimals read as 0, so no item is placed at
// infinity or at no place at all.
TEST(SdcGraphicsInfo, CoordinatesThatAreNotFiniteReadAsZero) {
  const struct {
    const char* text;
    double value;
  } cases[] = {{"nan", 0}, {"NaN", 0}, {"inf", 0}, {"-inf", 0}, {"1e999", 0}, {"-1e999", 0}, {"1e308", 1e308},
               {"-12.5", -12.5}, {"x", 0}, {"", 0}};
  // 1e999 lies beyond the range of a double and reads as 0, while 1e308 still fits and must be
  // kept, so the rule turns on being finite and not on size.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    QDomDocument doc;
    QDomElement rect = doc.createElement(QStringLiteral("boundingRect"));
    // All four attributes get the same text, so the rectangle check below shows that each of them
    // goes through the same rule as readCoordinate.
    for (const char* name : {"x", "y", "w", "h"}) rect.setAttribute(QLatin1String(name), QLatin1String(c.text));
    EXPECT_EQ(TesShareXml::readCoordinate(rect, QStringLiteral("x")), c.value);
    EXPECT_EQ(tgs::getBoundingRectFromElt(rect), QRectF(c.value, c.value, c.value, c.value));
  }
}

}  // namespace

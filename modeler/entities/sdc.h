#pragma once

#include "modeler/entities/kept_value.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointF>
#include <QRectF>
#include <QStandardItem>
#include <QString>

class QDomDocument;
class QDomNode;
class QGraphicsScene;
class SdcBst;
class SdcBstBst;
class SdcBstBstCpx;
class SdcBstBstCxi;
class SdcBstBstMli;
class SdcCpx;
class SdcCxi;
class SdcMcp;
class SdcMli;
class SdcMol;
class SdcTrn;

// Entity type codes: the kind of a model entity, stored with the entity,
// written into its graphics information and handed to the id generator.
// 10, 11 and 15 are not assigned.
namespace tesSdcType {
enum : int {
  bst = 0,           // binding site
  mcp = 1,           // molecule component
  mol = 2,           // molecule
  mli = 3,           // molecule interaction
  cpx = 4,           // complex
  cxi = 5,           // complex interaction (association)
  trn = 6,           // transformation
  cel = 7,           // cell
  bdi = 8,           // site pair of a molecule interaction
  cbi = 9,           // site pair of an association
  cxiRule = 12,      // association (second code for cxi)
  cpxAlias = 13,     // complex alias
  cad = 14,          // dissociation
  ina = 16,          // initial assignment
  ict = 17,          // component of an initial assignment
  undefined = -1,    // kinds that never set a code
};
}  // namespace tesSdcType

// Keys of an entity's property table. Editors read and write entity data
// only through these keys; 7, 10, 11, 12 and keys above 40 are unused.
namespace SdcKey {
enum : int {
  orvixId = 0,
  shortName = 1,
  fullName = 2,
  molType = 3,
  diffCoeff = 4,
  category = 5,
  location = 6,
  states = 8,
  annotation = 9,
  assocRate = 13,
  dissocRate = 14,
  cpxAliasName = 15,
  cpxAliasOrvixId = 16,
  cpxAliasResolvedOrvixId = 17,
  molColor = 18,
  reference = 19,
  cpxState = 20,
  orientation = 21,
  transformationRate = 22,
  memAssocStatus = 23,
  assocType = 24,
  dissocType = 25,
  isSameCpxSpecies = 26,
  toCpxMolMapCode = 27,
  cpxAlias1OrvixId = 28,
  bst1MolPosIndex = 29,
  bst1OrvixId = 30,
  cpx1MolMapCode = 31,
  cpxAlias2OrvixId = 32,
  bst2OrvixId = 33,
  bst2MolPosIndex = 34,
  cpx2MolMapCode = 35,
  cpxAliasResultOrvixId = 36,
  cpxAliasSrcOrvixId = 37,
  cpxAliasR1OrvixId = 38,
  cpxAliasR2OrvixId = 39,
  cxiGraphicsInfo = 40,
};
}  // namespace SdcKey

// The common base of every model entity the editor shows: a Qt object with
// signals and, at the same time, its own row of a tree item model. It holds
// the text properties, the ordered children and the parent link, the
// highlight flag, the type code, the row title and the mapping index.
//
// Ownership: a child added with a row belongs to the parent's item tree
// (removing the row or destroying the parent destroys it); a child listed
// without a row stays with whoever created it.
class Sdc : public QObject, public QStandardItem {
  Q_OBJECT

 public:
  explicit Sdc(QObject* parent = nullptr);
  ~Sdc() override;

  virtual int getIndexInParent();
  virtual Sdc* getParentSdc();
  virtual Sdc* getRootSdc();
  virtual QString getProperty(int key);
  virtual int getSdcType();
  virtual bool isHighlighted();
  // Signals only a change to a non-empty value; always stores.
  virtual void setProperty(int key, const QString& value);
  // A value the user typed into a field: stored as setProperty does, and a
  // field emptied by the user signals a change too, so that its page counts
  // it as unsaved content.
  void setEditedProperty(int key, const QString& value);
  // A value read from the model, put in place as `inPlace` (a default for
  // an empty one, say): valueToStore answers the value as read until the
  // property is changed from `inPlace`.
  void setReadProperty(int key, const QString& read, const QString& inPlace);
  void setReadProperty(int key, const QString& read) { setReadProperty(key, read, read); }
  // The value a save writes for the property: as read while unchanged.
  QString valueToStore(int key);
  // Whether the property was read from the model and is unchanged since.
  bool isAsRead(int key);
  // A part's position as read ("1.0", a position another part shares, or
  // none) and the index the page put the part at: a save writes the
  // position as read while the part stays at that index, else the index.
  void setReadPosition(const QString& read, int index);
  QString positionToStore(int index) const;
  virtual void removeProperty(int key);
  virtual QRectF getRectAtPoint(const QPointF& p);
  virtual QList<Sdc*> getListChildSdc();
  virtual void addChildSdc(Sdc* child, bool addRow);
  // Releases the child's row without destroying it; the child keeps its parent link.
  virtual void removeChildSdc(Sdc* child);
  virtual void setParentSdc(Sdc* parent);
  virtual bool hasChildSdc();
  virtual void detachFromParent();
  virtual QString getOrvixId();
  virtual void updateDisplay();
  virtual void updateItemText();
  virtual Sdc* getChildSdcAt(int index);
  // The occurrence-th child (counted from 1) carrying that id.
  virtual Sdc* getChildSdcByOrvixId(const QString& orvixId, int occurrence);
  virtual QList<SdcMcp*> getListSdcMcp();
  virtual QList<SdcBst*> getListSdcBst();
  virtual QList<SdcMol*> getListSdcMol();
  virtual QList<SdcCpx*> getListSdcCpx();
  virtual SdcCpx* getParentSdcCpx();
  virtual SdcMol* getSdcMol();
  virtual QString getItemTitle();
  // The entity and its subtree as graphics-information XML.
  virtual QString getGraphicsInfo();
  // The same with the scene point `origin` standing for the drawing's origin.
  QString getGraphicsInfoFrom(const QPointF& origin);
  virtual void appendGraphicsInfo(QDomDocument& doc, QDomNode& parentNode, const QPointF& refPos);
  virtual QPointF getSceneTopLeft();
  // The union of the children's rectangles; (0, 0, 0, 0) without children.
  virtual QRectF getSceneBoundingRect();
  virtual void highlightSdc(Sdc* target);
  virtual void clear();
  virtual bool isEmpty();
  virtual bool isSpare();
  // Turns the drawing about the top-left corner of its bounding rectangle;
  // the ellipses stay axis-parallel.
  virtual void rotate(qreal angle);
  virtual void updateHighlightItem();
  virtual bool isSameAsDb();

  // Kind tests: the entity as that kind, or null.
  virtual Sdc* toSdc();
  virtual SdcBst* toSdcBst();
  virtual bool isSdcBst();
  virtual SdcMcp* toSdcMcp();
  virtual bool isSdcMcp();
  virtual SdcMol* toSdcMol();
  virtual bool isSdcMol();
  virtual SdcMli* toSdcMli();
  virtual bool isSdcMli();
  virtual SdcCpx* toSdcCpx();
  virtual bool isSdcCpx();
  virtual SdcCxi* toSdcCxi();
  virtual bool isSdcCxi();
  virtual SdcTrn* toSdcTrn();
  virtual bool isSdcTrn();
  virtual SdcBstBst* toSdcBstBst();
  virtual bool isSdcBstBst();
  virtual SdcBstBstMli* toSdcBstBstMli();
  virtual bool isSdcBstBstMli();
  virtual SdcBstBstCpx* toSdcBstBstCpx();
  virtual bool isSdcBstBstCpx();
  virtual SdcBstBstCxi* toSdcBstBstCxi();
  virtual bool isSdcBstBstCxi();
  virtual Sdc* toSdcSpare();
  virtual bool isSdcSpare();

  // The scene of the first component's ellipse; null without one.
  virtual QGraphicsScene* getScene();
  virtual void setSdcType(int type);
  // Used by constructors only, before any property is set.
  virtual void setItemTitle(const QString& title);
  // The element tag of the type code; empty (with a debug line) for a code without one.
  virtual QString getDomXmlTag() const;

  // Leaves the annotation of the entity `orvixId` in `table` ("mol", "mcp",
  // "bst" or "cpx") in the model until it is asked for: a page draws
  // molecules and complexes whose annotations it shows, if ever, only when
  // a part is clicked, and each may be megabytes. getProperty reads it then,
  // once; a value set before replaces it.
  void readAnnotationWhenAsked(const QString& table, const QString& orvixId);

  QHash<int, QString> getHashProperty() const;
  // The other tree must have at least as many children at every level.
  // (Complexes are its callers; any entity tree takes the copy.)
  void copyPropertiesTo(Sdc* other);
  void clearProperties();
  int getMapIndex() const;
  void setMapIndex(int index);
  void resetMapIndex();
  // signal_changed on this entity and every ancestor up to the root.
  void notifyChanged();
  // childSdcAdded with the child, emitted by the root of this tree.
  void notifyChildAdded(Sdc* child);

 public slots:
  virtual void setHighlight(bool status, bool extendable = true);

 signals:
  void sdcBstRemoved(SdcBst* sdcBst);
  void sdcMcpRemoved(SdcMcp* sdcMcp);
  void childSdcAdded(Sdc* sdc);
  void propertyChanged(int key, QString value);
  void signal_changed();

 protected:
  // True when the child's item is a row directly under this entity's item.
  bool hasChildRow(Sdc* child);

  QHash<int, QString> properties;
  // The values read from the model, as setReadProperty was given them.
  QHash<int, tes::KeptValue> readValues;
  tes::KeptValue readPosition;
  // Where the annotation still to be read is: its table and id (empty when none is).
  QString annotationTable;
  QString annotationOrvixId;
  // Named apart from QObject::children(), which it would otherwise hide.
  QList<Sdc*> childSdcs;

 private:
  template <typename Kind>
  QList<Kind*> collectOfKind(bool (Sdc::*isKind)(), Kind* (Sdc::*toKind)(), QList<Kind*> (Sdc::*listOfKind)());

 protected:
  Sdc* parentSdc = nullptr;
  bool highlighted = false;
  int sdcType = tesSdcType::undefined;
  QString itemTitle;
  int mapIndex = -1;
};

// The sites ordered by ascending orvixId (text order).
QList<SdcBst*> sortListSdcBstByOrvixId(const QList<SdcBst*>& sites);

// The same site-pair pointers as a list of the pair base class.
template <typename Pair>
QList<SdcBstBst*> toListSdcBstBst(const QList<Pair*>& pairs) {
  QList<SdcBstBst*> result;
  result.reserve(pairs.size());
  for (Pair* pair : pairs) result.append(pair);
  return result;
}

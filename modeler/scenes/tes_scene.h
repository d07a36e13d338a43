#pragma once

#include "modeldb/share/tes_scene_geometry.h"

#include <QColor>
#include <QGraphicsScene>
#include <QList>
#include <QPointF>
#include <QRectF>

#include <functional>

class QAction;
class QGraphicsEllipseItem;
class QMenu;
class QWidget;
class Sdc;
class SdcBst;
class SdcBstBstCpx;
class SdcMcp;
class TesEllipseItem;
class TesEllipseItemBst;
class TesEllipseItemMcp;
class TesGItem;
class TesSceneMli;
class TesSceneMol;

// The scene on which the editors draw molecules: component ellipses, their
// site ellipses as child items, and the links between components. It owns
// the placement and collision rules and the mouse protocol (clicks, drags,
// group moves). It never deletes what it removes; the entities keep their items.
class TesScene : public QGraphicsScene, public TesSceneGeometry {
  Q_OBJECT

 public:
  // Runs a context menu modally and answers the chosen action; the real one
  // is QMenu::exec, tests install their own to pick an action.
  using MenuRunner = std::function<QAction*(QMenu& menu, const QPoint& screenPos)>;
  // Asks for a colour; the real one is QColorDialog::getColor.
  using ColorChooser = std::function<QColor(const QColor& initial, QWidget* parent, const QString& title)>;

  explicit TesScene(QObject* parent = nullptr);
  ~TesScene() override;

  virtual void setSdc(Sdc* entity);
  virtual void setReadOnly(bool value);
  virtual void setInUse(bool value);
  virtual bool isInUse();
  virtual bool isTesScene();
  virtual TesScene* toTesScene();
  virtual bool isTesSceneMol();
  virtual TesSceneMol* toTesSceneMol();
  virtual bool isTesSceneMli();
  virtual TesSceneMli* toTesSceneMli();
  virtual bool isContextMenuEnabled();
  virtual void changeMolColor(const QPointF& p);
  virtual bool isReadOnly();
  virtual bool isGroupMoveEnabled();
  virtual bool isEllipseDragEnabled();
  virtual bool isDragKeptOnCollision();
  virtual bool isEllipseDraggable(TesEllipseItem* item);
  virtual bool isNoGItemPressed();
  virtual bool isLayoutLocked();
  virtual void setSceneMode(int mode);
  virtual QList<SdcMcp*> getListSdcMcpToMove(Sdc* entity);

  void setLayoutLocked(bool value) { layoutLocked = value; }
  void setContextMenuEnabled(bool value) { contextMenuEnabled = value; }
  void setSceneType(int type) { sceneType = type; }
  int getSceneType() const { return sceneType; }
  Sdc* getSdc() const { return sdc; }
  QAction* getShowRelatedMliAction() const { return showRelatedMliAction; }

  void setMenuRunner(MenuRunner runner) { menuRunner = std::move(runner); }
  void setColorChooser(ColorChooser chooser) { colorChooser = std::move(chooser); }

  // Item creation; null when no free place was found (nothing is left behind).
  TesEllipseItemMcp* addSdcMcp(QGraphicsEllipseItem* templateItem, QGraphicsEllipseItem* reference);
  TesEllipseItemBst* addSdcBst(TesEllipseItemMcp* component);
  // A component ellipse of the rectangle's size, placed at its top-left
  // corner, as a stored molecule is drawn (no search for a free place).
  TesEllipseItemMcp* addSdcMcpAtRect(const QRectF& r);
  // A site ellipse of the rectangle's size, child of the component ellipse
  // at (r.x, r.y) in the component's coordinates; no brush is given.
  TesEllipseItemBst* addSdcBstAtRect(const QRectF& r, TesEllipseItemMcp* component);
  // The link between two components: two halves, each from its component's
  // centre to the point where the ellipses meet.
  void linkSdcMcpItems(TesEllipseItemMcp* item1, TesEllipseItemMcp* item2);
  // A bond of a complex between two drawn sites: its line, in this scene,
  // fitted centre to centre, and its pair, which this scene owns. Null
  // (nothing made) when a site or its ellipse is missing.
  SdcBstBstCpx* addSdcBstBstCpx(SdcBst* site1, SdcBst* site2);

  // Removal hides and takes out, never deletes.
  void removeSdcBst(SdcBst* site);
  void removeSdcMcp(SdcMcp* component);
  void removeAllItems();

  TesGItem* getGItemAt(const QPointF& p);
  TesEllipseItem* getEllipseItemAt(const QPointF& p);
  TesGItem* getLineItemAt(const QPointF& p);
  TesGItem* getRectItemAt(const QPointF& p);
  QRectF getItemsBoundingRect();
  QPointF getFreeScenePos(qreal margin);
  TesEllipseItem* getDragReference(TesEllipseItem* item);
  void setViewDragMode(bool on);

  // Placement beside a reference: the search starts at startAngle (degrees,
  // counter-clockwise on the screen) and steps by -step over a full turn.
  bool attachBeside(TesEllipseItem* item, TesEllipseItem* reference, qreal startAngle = 135, qreal step = 5);
  bool tryAttachAtAngle(TesEllipseItem* item, TesEllipseItem* reference, qreal angle);
  // Slides item around reference towards target; answers whether the next
  // place collided (the item then stays where it was).
  bool dragAroundReference(TesEllipseItem* item, TesEllipseItem* reference, const QPointF& target);
  bool rotateAroundPivot(TesEllipseItem* pivot, TesEllipseItem* rotating, const QList<TesEllipseItem*>& group,
                         const QPointF& lastScenePos, const QPointF& scenePos);
  // Moves the components (and their sites) by delta; undone on a collision.
  bool moveSdcMcpItems(const QList<SdcMcp*>& components, const QPointF& delta);
  // True when e may not stay where it is; a plain overlap of two ellipses is
  // recorded as the collision pair.
  bool isCollidingExcept(TesEllipseItem* e, const QList<QGraphicsItem*>& excluded);
  bool isGroupMemberColliding(TesEllipseItem* e, const QList<TesEllipseItem*>& group);

 signals:
  void tesGItemClicked(TesGItem* tesGItem);
  void tesGItemDoubleClicked(TesGItem* tesGItem);
  void tesEllipseItemCollided(TesEllipseItem* se1, TesEllipseItem* se2);
  void sdcBstBstCpxAdded(SdcBstBstCpx* sbbc);
  void noGItemClicked();
  void signal_changed();
  void signal_showMolRelatedMli(QString molOrvixId);
  void signal_moved();

 public slots:
  void slotChangeMolColor();
  void slot_setSceneMode(int mode);
  void slot_showRelatedMli();

 protected:
  void contextMenuEvent(QGraphicsSceneContextMenuEvent* event) override;
  void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
  void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;
  void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;
  void mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event) override;

  QAction* runMenu(QMenu& menu, const QPoint& screenPos);
  // The pressed item as a site or component ellipse; null otherwise.
  TesEllipseItemBst* pressedSite();
  TesEllipseItemMcp* pressedComponent();
  // The line from p to the site's centre, shortened by half the site's
  // width so that it ends on the site's rim; null line when p lies inside.
  static QLineF lineToSiteRim(const QPointF& p, TesEllipseItemBst* site);

  QPointF pressScenePos;
  QPointF pressOffset;
  TesGItem* pressedItem = nullptr;
  TesEllipseItem* dragReference = nullptr;
  Sdc* sdcToMove = nullptr;
  TesEllipseItem* collidedItem1 = nullptr;
  TesEllipseItem* collidedItem2 = nullptr;
  Sdc* sdc = nullptr;
  int sceneType = 0;
  bool readOnly = false;
  bool layoutLocked = false;
  QAction* showRelatedMliAction = nullptr;
  bool contextMenuEnabled = true;
  bool pressedWithoutMove = false;
  bool inUse = false;
  bool changeSignalled = false;

 private:
  MenuRunner menuRunner;
  ColorChooser colorChooser;
};

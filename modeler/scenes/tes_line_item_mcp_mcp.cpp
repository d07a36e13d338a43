/*
 * Ties two link halves to each other and each half to its ellipse. The setters store their own
 * side first and call the other side only when its tie is missing, which ends the mutual calls.
 */
#include "modeler/scenes/tes_line_item_mcp_mcp.h"

#include "modeler/scenes/tes_ellipse_item_mcp.h"

#include <QPen>

TesLineItemMcpMcp::TesLineItemMcpMcp() { setPen(QPen(QBrush(Qt::black), 0, Qt::DotLine)); }

TesLineItemMcpMcp::~TesLineItemMcpMcp() = default;

TesLineItemMcpMcp* TesLineItemMcpMcp::toTesLineItemMcpMcp() { return this; }
bool TesLineItemMcpMcp::isTesLineItemMcpMcp() { return true; }

TesEllipseItemMcp* TesLineItemMcpMcp::getTesEllipseItemMcp() { return ellipse; }

TesLineItemMcpMcp* TesLineItemMcpMcp::getPartner() { return partner; }

void TesLineItemMcpMcp::setPartner(TesLineItemMcpMcp* other) {
  partner = other;
  // After a.setPartner(b), b calls a.setPartner's counterpart on itself once, finds a already
  // paired and stops. other must not be null.
  if (!other->getPartner()) other->setPartner(this);
}

void TesLineItemMcpMcp::setTesEllipseItemMcp(TesEllipseItemMcp* e) {
  // Stored before the list is touched: addTesLineItemMcpMcp calls back here for a line without an
  // ellipse. e must not be null.
  ellipse = e;
  setParentItem(e);
  if (!e->getListTesLineItemMcpMcp().contains(this)) e->addTesLineItemMcpMcp(this);
}

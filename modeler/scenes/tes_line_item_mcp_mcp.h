#pragma once

#include "modeler/scenes/tes_line_item.h"

class TesEllipseItemMcp;

// One half of a link between two components: a dotted line from its
// component's centre to the point where the two ellipses meet, child of its
// component's ellipse. The partner is the other half.
class TesLineItemMcpMcp : public TesLineItem {
 public:
  TesLineItemMcpMcp();
  ~TesLineItemMcpMcp() override;

  TesLineItemMcpMcp* toTesLineItemMcpMcp() override;
  bool isTesLineItemMcpMcp() override;

  TesEllipseItemMcp* getTesEllipseItemMcp();
  TesLineItemMcpMcp* getPartner();
  // Also makes this line the other's partner when it has none.
  void setPartner(TesLineItemMcpMcp* other);
  // Becomes a child of e and one of its link lines (once).
  void setTesEllipseItemMcp(TesEllipseItemMcp* e);

 private:
  TesEllipseItemMcp* ellipse = nullptr;
  TesLineItemMcpMcp* partner = nullptr;
};

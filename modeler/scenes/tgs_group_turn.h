#pragma once

#include <QList>
#include <QRectF>

class SdcMcp;

// Quarter turns and mirroring of a group of components (with their sites)
// in place, and the test whether the group overlaps anything else. Link
// lines and state tags are refitted; bond lines are left to the caller.
namespace tgs {

// Clockwise on the screen for a positive angle, about the group's centre.
// False for an empty group, a group in no scene, or a turn undone after a
// collision (the user is told through the prompter).
bool rotateListSdcMcp(const QList<SdcMcp*>& listSdcMcp, double angle, bool checkCollision);
// Left to right about the vertical line through the group's centre.
bool flipListSdcMcp(const QList<SdcMcp*>& listSdcMcp, bool checkCollision);
// True when an ellipse of the group overlaps a component or site outside it;
// also true (with a debug line) when the group is in no scene.
bool collidingWithOtherEllipse(const QList<SdcMcp*>& listSdcMcp);
QRectF getListSdcMcpBoundingRect(const QList<SdcMcp*>& listSdcMcp);

}  // namespace tgs

#pragma once
// The view's bookkeeping of named objects: all objects of one kind and the
// ones currently shown, with the return codes the callers rely on (-1 for a
// name the table does not hold, 0 for adding a name already taken). Kept
// apart from the widget so the rules are tested without a display.

#include <QMap>
#include <QString>
#include <QStringList>

namespace Tessura {

template <typename Object>
class NamedObjects {
 public:
  // 0 when the name is taken (the old object stays), else the new count.
  int add(const QString& name, const Object& object) {
    if (all.contains(name)) return 0;
    all.insert(name, object);
    return all.size();
  }
  // Drops the name from both tables; false when it was not held.
  bool remove(const QString& name, Object* removed) {
    auto found = all.find(name);
    if (found == all.end()) return false;
    if (removed != nullptr) *removed = found.value();
    shown.remove(name);
    all.erase(found);
    return true;
  }
  // Names beginning with the prefix (case-sensitive; "" matches all).
  QStringList namesWithPrefix(const QString& prefix) const {
    QStringList names;
    for (auto it = all.cbegin(); it != all.cend(); ++it)
      if (it.key().startsWith(prefix)) names.append(it.key());
    return names;
  }
  // -1 for an unknown name, else the shown count; `added` tells whether the
  // name was newly shown (a repaint is due).
  int show(const QString& name, bool* added) {
    *added = false;
    auto found = all.constFind(name);
    if (found == all.cend()) return -1;
    if (!shown.contains(name)) {
      shown.insert(name, found.value());
      *added = true;
    }
    return shown.size();
  }
  // -1 when not shown, else the count left.
  int hide(const QString& name) {
    if (shown.remove(name) == 0) return -1;
    return shown.size();
  }
  bool contains(const QString& name) const { return all.contains(name); }
  bool isShown(const QString& name) const { return shown.contains(name); }
  Object value(const QString& name) const { return all.value(name); }
  int count() const { return all.size(); }
  int shownCount() const { return shown.size(); }
  QStringList shownNames() const { return shown.keys(); }
  QList<Object> shownObjects() const { return shown.values(); }
  QList<Object> allObjects() const { return all.values(); }

 private:
  // Ordered maps: repaints visit the objects in one fixed order.
  QMap<QString, Object> all;
  QMap<QString, Object> shown;
};

}  // namespace Tessura

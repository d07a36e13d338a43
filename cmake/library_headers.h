// The standard and Qt headers most of a large library's files include,
// parsed once per library: without them a typical file of the editors spent
// nine tenths of its compile time reading Qt. Each block is there only where
// the library links that Qt module. Headers that bring Qt's keywords (emit,
// slots, signals) come only with the widgets, whose files use them anyway.
#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVector>

#ifdef QT_GUI_LIB
#include <QColor>
#endif

#ifdef QT_WIDGETS_LIB
#include <QObject>
#include <QPen>
#include <QVariant>
#include <QDialog>
#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QModelIndex>
#include <QStandardItemModel>
#include <QWidget>
#endif

#ifdef QT_SQL_LIB
#include <QSqlDatabase>
#include <QSqlQuery>
#endif

#ifdef QT_XML_LIB
#include <QDomDocument>
#endif

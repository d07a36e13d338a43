#pragma once

#include <QGenericArgument>

#include <array>

class QObject;

// An operation that one page calls on another by name. Pages reach each
// other this way where the callee's class lives in a library over the
// caller's (the association and transformation pages), and where tests put
// a stand-in page in its place; a direct call is used everywhere else.
struct TesPageCall {
  const char* pageClass;  // the class the call is sent to, as its meta-object names it
  const char* signature;  // the operation's normalized signature, "loadCai(QString)"
};

// Every call by name the pages make. A test checks each entry against the
// meta-object of its class, so a renamed operation, or one that is no
// longer invokable, fails there instead of silently doing nothing.
namespace tes::pageCalls {

inline constexpr TesPageCall caiLoad{"CaiEdit", "loadCai(QString)"};
inline constexpr TesPageCall caiNewFromCpx{"CaiEdit", "newFromCpx(QString)"};
inline constexpr TesPageCall caiNewFromCpa{"CaiEdit", "newFromCpa(QString)"};
inline constexpr TesPageCall caiSetResultCpx{"CaiEdit", "setResultCpx(QString)"};
inline constexpr TesPageCall caiRefreshSideCpxTree{"CaiEdit", "refreshSideCpxTree()"};
inline constexpr TesPageCall trnLoad{"TRN_Edit", "loadTrn(QString)"};
inline constexpr TesPageCall trnEdit{"TRN_Edit", "editTrn(QString)"};
inline constexpr TesPageCall trnNewFromCpx{"TRN_Edit", "newTrnFromCpx(QString)"};
inline constexpr TesPageCall trnNewToCpx{"TRN_Edit", "newTrnToCpx(QString)"};
inline constexpr TesPageCall trnNewFromCpa{"TRN_Edit", "newTrnFromCpa(QString)"};
inline constexpr TesPageCall trnNewToCpa{"TRN_Edit", "newTrnToCpa(QString)"};
inline constexpr TesPageCall cadNewFromCai{"CadEdit", "newFromCai(QString,QString,QString,QString,bool)"};
inline constexpr TesPageCall summaryShowAll{"ModelSummary", "on_toolButton_showAll_clicked()"};

inline constexpr std::array all{caiLoad,       caiNewFromCpx, caiNewFromCpa, caiSetResultCpx, caiRefreshSideCpxTree,
                                trnLoad,       trnEdit,       trnNewFromCpx, trnNewToCpx,     trnNewFromCpa,
                                trnNewToCpa,   cadNewFromCai, summaryShowAll};

}  // namespace tes::pageCalls

namespace tes {

// Calls the operation on the page, directly, when the page has it; false
// otherwise. The caller has made sure the page is the one it means (a page
// of another kind may be current); a page of the call's class that lacks
// the operation is a fault of the program and is written to the diagnostic
// output.
bool callPage(QObject* page, const TesPageCall& call, QGenericArgument a0 = QGenericArgument(),
              QGenericArgument a1 = QGenericArgument(), QGenericArgument a2 = QGenericArgument(),
              QGenericArgument a3 = QGenericArgument(), QGenericArgument a4 = QGenericArgument());

}  // namespace tes

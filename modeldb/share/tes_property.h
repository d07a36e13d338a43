#pragma once

#include <QString>
#include <QStringList>

class QIODevice;

// Reader of the editor's compiled-in defaults, the resource
// ":/property/tes.property" (lines "key = value", "#" comments, lists
// separated by commas). Every call reads the resource anew; nothing is cached.
//
// The resource is compiled into the model library but, the library being
// static, it is only registered by a program that calls
// tes::initPropertyResource() (or Q_INIT_RESOURCE(tes_property) at global
// scope). The model editor does so at start; the simulator does not, and
// there every lookup prints the can't-read line and answers empty.
namespace tes {

// The integer ids of the property keys. The four window entries stand first
// in the resource but take the ids 50 to 53.
enum TesPropertyId : int {
  ModelTagCurrent = 1,
  ModelTagReference = 2,
  ModelTagNo = 3,
  ModelTagAll = 4,
  MolTagOrvix = 5,
  McpTagOrvix = 6,
  MoleculeTypes = 7,
  MoleculeCategories = 8,
  MoleculeCategoriesFreelyDiff = 9,
  MolNameTagMolecule = 10,
  MolNameTagMoleculeComponent = 11,
  MolNameTagBindingSite = 12,
  MolWindowTitleMolecule = 13,
  MolWindowTitleMoleculeComponent = 14,
  MolWindowTitleBindingSite = 15,
  McpLocations = 16,
  MolBindingTagOrvix = 17,
  BstTagOrvix = 18,
  MliTagOrvix = 19,
  BdiTagOrvix = 20,
  CpxTagOrvix = 21,
  CxiTagOrvix = 22,
  CbiTagOrvix = 23,
  TrnTagOrvix = 24,
  CelTagOrvix = 25,
  AutosaveTimerInterval = 26,
  CpxAliasTagOrvix = 27,
  CadTagOrvix = 28,
  Msg1 = 29,
  Msg2 = 30,
  Msg3 = 31,
  Msg4 = 32,
  Msg5 = 33,
  Msg6 = 34,
  Msg7 = 35,
  DataDir = 36,
  DataDirSystem = 37,
  DataDirUser = 38,
  DataDirTemp = 39,
  DataFilePredefinedDb = 40,
  DataFileDefaultDb = 41,
  DataFilePredefinedDbName = 42,
  DataFileDefaultDbName = 43,
  DataFileTempDb = 44,
  DataFileFailureBakDb = 45,
  DataLogDir = 46,
  DataLogDbHistory = 47,
  DataLogError = 48,
  DataLogDebug = 49,
  ApplicationName = 50,
  OrganizationName = 51,
  OrganizationDomain = 52,
  Version = 53,
  DiffCoffDefaultMemAssoc = 54,
  DiffCoffDefaultReceptor = 55,
  DiffCoffDefaultFreelyDiff = 56,
  MliAssocRateDefault = 57,
  MliDissocRateDefault = 58,
  RecentFileList = 59,
  DefaultDataFolder = 60,
  DefaultDataFileFilter = 61,
  DefaultScreenSize = 62,
  DefaultScreenWidth = 63,
  DefaultScreenHeight = 64,
  ScreenSizeSet = 65,
  LastScreenSize = 66,
  StartScreenSize = 67,
  StartPage = 68,
  LastModel = 69,
  LastPage = 70,
};

constexpr int kFirstPropertyId = ModelTagCurrent;
constexpr int kLastPropertyId = LastPage;

// Path of the resource inside the program.
QString propertyResourcePath();

// Registers the compiled-in resource; safe to call more than once.
void initPropertyResource();

// The value of the first line whose key equals `key` exactly; empty when the
// key is empty or missing, or when the resource cannot be read.
QString getProperty(const QString& key);
QString getProperty(int propertyId);

// The key name of a property id; empty (with a debug line) outside 1 to 70.
QString getPropertyTag(int propertyId);

// The value split at commas, items trimmed, empty items dropped.
QStringList getPropertyList(const QString& key);
QStringList getPropertyList(int propertyId);

namespace detail {
// The parsing steps of the reader, on any text device (the tests feed them
// contents the shipped resource does not have).
QString findPropertyValue(QIODevice& device, const QString& key);
QStringList splitPropertyList(const QString& value);
}  // namespace detail

}  // namespace tes

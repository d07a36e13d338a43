#pragma once
// The pages of Runwright's help collection that the windows open in help
// mode, named once so that the windows' help tables and the test of the
// collection agree.

#include <QLatin1String>

#include <array>

namespace HelpPage {

// The contents of the collection, which the main window's "Contents" opens.
constexpr QLatin1String kContents("index.html");

// Main window.
constexpr QLatin1String kSimulate("node3.html");
constexpr QLatin1String kSimulateFor("node4.html");
constexpr QLatin1String kSimulatedTime("node5.html");
constexpr QLatin1String kTimeStep("node6.html");
constexpr QLatin1String kIntegratorSettings("node7.html");
constexpr QLatin1String kViewMode("node8.html");
constexpr QLatin1String kSpeciesList("node9.html");
constexpr QLatin1String kColourCoding("node10.html");
constexpr QLatin1String kAlternateScheme("node11.html");
constexpr QLatin1String kView3d("node12.html");
constexpr QLatin1String kSliceOfCell("node13.html");
constexpr QLatin1String kSliceOfRegion("node14.html");
constexpr QLatin1String kImageSaving("node15.html");

// Multi-document window.
constexpr QLatin1String kHelpMode("node16.html");

// Slice selection window.
constexpr QLatin1String kSlicePreview("node18.html");
constexpr QLatin1String kAlignXY("node19.html");
constexpr QLatin1String kAlignXZ("node20.html");
constexpr QLatin1String kAlignZY("node21.html");
constexpr QLatin1String kTranslation("node22.html");
constexpr QLatin1String kSliceKeepUpdated("node23.html");
// The kind selector's page, which explains all its entries; the pages of the
// entries "Complexes With Molecule" (node25) and "Molecules" (node26) are
// reached from the contents.
constexpr QLatin1String kComplexes("node24.html");
constexpr QLatin1String kSliceSpeciesList("node27.html");
constexpr QLatin1String kSurfaceConcentration("node28.html");
constexpr QLatin1String kVolumeConcentration("node29.html");
constexpr QLatin1String kProjection("node30.html");
constexpr QLatin1String kUpdateDisplay("node31.html");
constexpr QLatin1String kViewSlice("node32.html");

// Two-dimensional slice window.
constexpr QLatin1String kSliceImage("node34.html");
constexpr QLatin1String kLegend("node35.html");
constexpr QLatin1String kStraightLineProfile("node36.html");
constexpr QLatin1String kThreshold("node37.html");
constexpr QLatin1String kFitSlice("node38.html");
constexpr QLatin1String kSaveSliceImage("node39.html");

// Time-trace window.
constexpr QLatin1String kTimeTracePlot("node41.html");
constexpr QLatin1String kNowShowing("node42.html");
constexpr QLatin1String kDisplayInMolPerLitre("node43.html");
constexpr QLatin1String kWritePlotToFile("node44.html");
constexpr QLatin1String kNameList("node45.html");
constexpr QLatin1String kTraceKeepUpdated("node46.html");
constexpr QLatin1String kGraphAll("node48.html");

// Every page above: the pages a window can open.
constexpr std::array<QLatin1String, 41> kOpenedByWindows = {
    kContents,
    kSimulate, kSimulateFor, kSimulatedTime, kTimeStep, kIntegratorSettings, kViewMode, kSpeciesList,
    kColourCoding, kAlternateScheme, kView3d,
    kSliceOfCell, kSliceOfRegion, kImageSaving,
    kHelpMode,
    kSlicePreview, kAlignXY, kAlignXZ, kAlignZY, kTranslation, kSliceKeepUpdated, kComplexes,
    kSliceSpeciesList, kSurfaceConcentration, kVolumeConcentration,
    kProjection, kUpdateDisplay, kViewSlice,
    kSliceImage, kLegend, kStraightLineProfile, kThreshold, kFitSlice, kSaveSliceImage,
    kTimeTracePlot, kNowShowing, kDisplayInMolPerLitre, kWritePlotToFile, kNameList, kTraceKeepUpdated, kGraphAll};

}  // namespace HelpPage

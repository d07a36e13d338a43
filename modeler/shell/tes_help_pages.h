#pragma once

// The pages of Netwright's help collection that the program opens. The
// collection (modeler/shell/help/) must hold every one of them; the help
// test asks the compiled collection for each name listed in kOpenedPages.
namespace tes::help {

inline constexpr const char kNamespace[] = "org.orvanex.netwright";
inline constexpr const char kContents[] = "ar01-toc.html";
inline constexpr const char kIntroduction[] = "index.html";
inline constexpr const char kModelSummary[] = "ar01s06.html";
inline constexpr const char kMoleculeEditor[] = "ar01s07.html";
inline constexpr const char kInteractionEditor[] = "ar01s08.html";
inline constexpr const char kComplexEditor[] = "ar01s09.html";
inline constexpr const char kAliasEditor[] = "ar01s10.html";
inline constexpr const char kTransformationEditor[] = "ar01s11.html";
inline constexpr const char kAssociationEditor[] = "ar01s12.html";
inline constexpr const char kDissociationEditor[] = "ar01s13.html";

inline constexpr const char* kOpenedPages[] = {
    kContents,         kIntroduction,  kModelSummary,         kMoleculeEditor,     kInteractionEditor,
    kComplexEditor,    kAliasEditor,   kTransformationEditor, kAssociationEditor, kDissociationEditor,
};

}  // namespace tes::help

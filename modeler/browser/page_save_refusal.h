#pragma once
// The write of an editor page's own Save that the model file did not take.
// A full disk or the file-size limit is named in the words New, Save As and
// the model's Save use, so the user knows what to free or raise.

#include <QString>

namespace tes::page_save {

// What the storage refused the open model's writes since the last
// forgetRefusal(), in words to follow a colon; empty when it refused nothing.
QString openModelRefusal();

// Starts the write of a page's Save. A refusal noted by an earlier write is
// forgotten so that it is not named as this one's cause; a silent save (one
// page of the model's Save, which names the refusals of all its pages once)
// leaves them noted.
void beginWrite(bool silent);

// Ends the write of a page's Save, once its transaction is over: tells what
// the write moved aside beside the model file (see tes::set_aside). Nothing
// when silent: the model's Save tells it once for all its pages.
void endWrite(bool silent);

// Tells that the page's `entity` ("molecule", "transformation", ...) was not
// written, with the storage's refusal when there was one. Nothing when silent.
void tellNotWritten(const QString& entity, bool silent);

// A page refuses its Save for the reason: noted for the model's Save, and
// said in a warning box unless silent. Answers false, the Save's outcome.
bool refuse(const QString& reason, bool silent);

// Refuses the Save of a new `entity` ("complex", ...) for which no new TessID
// could be handed out (the model file's id counter cannot be read, as the
// opening of the model named it, or the file refused the write).
bool refuseWithoutNewId(const QString& entity, bool silent);

// Why a page refused to save, as its own box says it (or would, were the save
// not silent). The model's Save, Close, New and Open save the pages silently
// and name each page that refused with this reason, so the user learns what
// to correct. The last note wins; takeRefusal() hands it over and forgets it.
void noteRefusal(const QString& reason);
QString takeRefusal();

}  // namespace tes::page_save

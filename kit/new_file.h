// A file that replaces an old one only when it is whole: written under a free temporary name beside it.
#pragma once
#include <stdint.h>

#include "kit/bytes.h"

// A path of at most 80 characters (a longer one is cut), room for another
// extension, and its zero.
using NewFileName = TextBuf<85>;

struct NewFile {
    NewFileName target;   // zero-terminated
    NewFileName written;  // zero-terminated: the temporary name, or target itself when written in place
    uint16_t handle = 0;
    bool open = false;     // handle is open
    bool inPlace = false;  // the old file is being rewritten
};

// Creates the temporary file beside target: NAME.$$$, else NAME.$$0 to
// NAME.$$9, never a name that exists, so no file of the user's is touched.
// Where the directory refuses the new file (read-only, or a full DOS root
// directory) but target opens for writing, target is rewritten in place.
// Returns 0 with the file open for writing, or the DOS error.
uint16_t StartNewFile(Bytes target, NewFile& file);
// Closes the file, checked; one written in place is first cut at the
// current position. It stays pending: reopen it by its written name.
uint16_t ShutNewFile(NewFile& file);
// Shuts the file and gives it the target's name in place of the old file.
// Returns 0 or the DOS error; on an error the temporary file is removed and
// the old file is as it was.
uint16_t CommitNewFile(NewFile& file);
// Closes the file without a check and removes the temporary file; a file
// rewritten in place stays as far as it got.
void DropNewFile(NewFile& file);
// Drops every file started and not committed. FailFile calls it, so that no
// fatal end leaves a temporary file behind.
void DropPendingNewFiles();

#ifndef RES_WORKERVERSION_H_
#define RES_WORKERVERSION_H_

// The worker's version: in its version record (version.rc) and in the crash
// keys of its dumps.
#define KELO_VERSION_NUMBERS 1, 0, 0, 0
#define KELO_VERSION_TEXT "1.0.0.0"

#endif  // RES_WORKERVERSION_H_

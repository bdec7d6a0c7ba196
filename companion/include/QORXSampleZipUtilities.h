/* QORXSampleZipUtilities: the archive extractor that QORAopUtilities loads by name at run time.
 * Two C entry points; every other symbol of the library is hidden. */
#ifndef QORX_SAMPLE_ZIP_UTILITIES_H
#define QORX_SAMPLE_ZIP_UTILITIES_H

#include <wchar.h>
#ifndef __cplusplus
#include <stdbool.h>
#endif

#if defined(_WIN32)
#if defined(QORX_ZIP_BUILDING)
#define QORX_ZIP_API __declspec(dllexport)
#else
#define QORX_ZIP_API __declspec(dllimport)
#endif
#else
#define QORX_ZIP_API __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Each caller buffer holds 512 wide characters: at most 511 of text and the terminator. */
#define QORX_ZIP_ANSWER_BUFFER_WIDE_CHARS 512

/* Extracts the zip archive at archivePath (NUL-terminated wide text) into a fresh private
 * directory under TMPDIR (else /tmp), on Windows under GetTempPathW's folder, and picks its
 * main file. Answered paths use the platform's separator, and the directory is named by
 * its canonical path (no symbolic link, '.' or '..' component). Beside the directory lies
 * its lock file (its name and ".lock") for as long as it stays; directories of this
 * library left by a process of the same user that was killed are removed first.
 *
 * On 0, and only then, three texts have been written, each fitting
 * QORX_ZIP_ANSWER_BUFFER_WIDE_CHARS with its terminator: optionWord receives "-i",
 * filePath the full path of the main file, directory the directory made for this
 * extraction. The directory stays until it is handed to ReleaseDocument. On any other
 * result nothing has been written into the three buffers, nothing that the extraction
 * made is left on disk, and one line "QORXSampleZipUtilities: <reason>: <subject>" has
 * been written to stderr.
 *
 * withPathChange false keeps the archive's folders; true puts every file directly into the
 * directory (two files of one name, ASCII case ignored, are then refused).
 *
 * Results (status 1 is never used for anything but an internal failure):
 *   0  success
 *   1  internal failure (out of memory, unexpected error)
 *   2  the archive cannot be opened or read, or is not a regular file
 *   3  not a zip archive, empty, truncated or damaged (also: an entry's CRC or size does not
 *      match its header, a name flagged UTF-8 that is not valid UTF-8)
 *   4  unsafe entry name (absolute path, drive letter, backslash, '.', '..' or empty
 *      component, control character; on Windows also ':', <>"|?*, a device name such as
 *      CON or COM1, a trailing dot or space); one leading "./" is dropped, not refused
 *   5  link, device, FIFO or socket entry
 *   6  encrypted entry or unsupported compression method
 *   7  duplicate entry names (ASCII case ignored), a file and a folder of one name, or two
 *      files of one name with path change
 *   8  a limit is exceeded: entry count, total bytes written, or 1100 times the compressed
 *      bytes that the entries hold
 *   9  no main file, or more than one candidate
 *  10  an extracted file cannot be written, or there is not enough free space
 *  11  a path to answer would not fit the caller's buffer
 *  12  the temporary directory cannot be created
 *  13  a limit setting or the thread setting (QORX_ZIP_THREADS) in the environment is not
 *      valid
 *  14  a null pointer argument
 *  17  entries overlap each other or the central directory (the bytes from an entry's
 *      local header through its compressed data), refused before anything is read
 *  18  the process or the system has no file descriptor (handle) left
 *  19  the temporary root is unsafe: writable by others without the sticky bit, or owned
 *      by a user that is neither this one nor root (POSIX)
 * In the stderr line, control characters (C0, DEL, C1) and bytes outside valid UTF-8 of
 * the subject are each shown as '?'.
 * Members are extracted on worker threads (QORX_ZIP_THREADS, default the machine's cores);
 * files, status and message are the same for every thread count. On a terminal, an
 * extraction that runs longer than a second shows a progress line on stderr, cleared at the
 * end (QORX_ZIP_NO_PROGRESS turns it off).
 * Thread-safe: concurrent calls extract into distinct directories. */
QORX_ZIP_API int ExtractUtilFunction(const wchar_t* archivePath, wchar_t* optionWord, wchar_t* filePath,
                                     wchar_t* directory, bool withPathChange);

/* Removes a directory that ExtractUtilFunction answered in this process, with everything
 * in it and its lock file, never following a symbolic link (on Windows: any reparse point,
 * junctions included) and never entering another file system mounted inside. The text
 * must be exactly the answered one. Any depth is removed with a few file descriptors.
 * Results: 0 removed; 14 a null pointer; 15 not a directory made by this library in this
 * process, already released, or the path now names something else (nothing is deleted;
 * should the directory come back to its path, a later call removes it); 16 the removal
 * failed part way, and 18 it found no file descriptor left (either way the directory
 * stays registered, so a later call may finish it); 1 internal failure.
 * A refusal or failure also writes one line to stderr. Thread-safe. */
QORX_ZIP_API int ReleaseDocument(const wchar_t* directory);

#ifdef __cplusplus
}
#endif

#endif /* QORX_SAMPLE_ZIP_UTILITIES_H */

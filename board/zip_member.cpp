// Finds and extracts ROM set members in a zip archive through libzip. Matching is by base name
// without regard to ASCII case, first match in directory order only; the check (rom_set.cpp)
// and the loader (rom_load.cpp) both go through zip_find_member so they always agree on which
// member counts. What a member must contain is the callers' business.
#include "board/zip_member.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// What a node that is not a regular file is, as the sentence of a refusal.
static const char* node_kind_sentence(mode_t mode) {
  if (S_ISDIR(mode)) return "It is a folder.";
  if (S_ISFIFO(mode)) return "It is a FIFO.";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "It is a device.";
  if (S_ISSOCK(mode)) return "It is a socket.";
  return "It is not a regular file.";
}

static void set_sentence(char* reason, size_t reason_size, const char* text) {
  if (reason && reason_size) std::snprintf(reason, reason_size, "%s.", text);
}

// Why libzip could not read the directory of a regular file that did open: not a zip at all,
// damaged (in libzip's words where they are its own), unreadable (the system's words), or no
// memory. The file exists, so no failure here may be put as the file's absence.
static void open_failure_sentence(zip_error_t* error, char* reason, size_t reason_size) {
  if (!reason || !reason_size) return;
  const int code = zip_error_code_zip(error);
  if (code == ZIP_ER_NOZIP) {
    std::snprintf(reason, reason_size, "Not a zip archive.");
  } else if (code == ZIP_ER_MEMORY) {
    std::snprintf(reason, reason_size, "Out of memory.");
  } else if (code == ZIP_ER_READ) {
    std::snprintf(reason, reason_size, "It cannot be read (%s).",
                  std::strerror(zip_error_code_system(error)));
  } else if (zip_error_system_type(error) == ZIP_ET_NONE) {
    std::snprintf(reason, reason_size, "It is damaged (%s).", zip_error_strerror(error));
  } else {
    // A seek past what the file holds and the like: the directory points where nothing is.
    std::snprintf(reason, reason_size, "It is damaged.");
  }
}

zip_t* zip_open_archive(const char* path, char* reason, size_t reason_size) {
  struct stat st;
  // Looked at before opening: opening a FIFO waits for a writer, opening a device can act.
  if (stat(path, &st) != 0) {
    const int error = errno;
    struct stat link;
    if (error == ENOENT && lstat(path, &link) == 0 && S_ISLNK(link.st_mode)) {
      set_sentence(reason, reason_size, "It is a link to a missing file");
    } else {
      set_sentence(reason, reason_size, std::strerror(error));
    }
    return nullptr;
  }
  if (!S_ISREG(st.st_mode)) {
    if (reason && reason_size)
      std::snprintf(reason, reason_size, "%s", node_kind_sentence(st.st_mode));
    return nullptr;
  }
  const int fd = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    set_sentence(reason, reason_size, std::strerror(errno));
    return nullptr;
  }
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || fcntl(fd, F_SETFL, 0) != 0) {
    if (reason && reason_size)
      std::snprintf(reason, reason_size, "%s", node_kind_sentence(st.st_mode));
    close(fd);
    return nullptr;
  }
  FILE* file = fdopen(fd, "rb");
  if (!file) {
    set_sentence(reason, reason_size, std::strerror(errno));
    close(fd);
    return nullptr;
  }
  // Through a source of our own, so that libzip's error keeps the system's error number of the
  // call that failed: zip_fdopen hands back the bare code, and errno by then is anybody's.
  zip_error_t error;
  zip_error_init(&error);
  zip_t* archive = nullptr;
  zip_source_t* source = zip_source_filep_create(file, 0, -1, &error);
  if (!source) {
    std::fclose(file);
  } else if (!(archive = zip_open_from_source(source, ZIP_RDONLY, &error))) {
    zip_source_free(source);  // closes the file
  }
  if (!archive) open_failure_sentence(&error, reason, reason_size);
  zip_error_fini(&error);
  return archive;
}

static int ascii_lower(int c) {
  return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c;
}

int zip_name_matches(const char* member, const char* name) {
  const char* slash = std::strrchr(member, '/');
  const char* base = slash ? slash + 1 : member;
  for (; *base && *name; base++, name++)
    if (ascii_lower((unsigned char)*base) != ascii_lower((unsigned char)*name)) return 0;
  return *base == 0 && *name == 0;
}

int64_t zip_find_member(zip_t* archive, const char* name, uint64_t* size, uint32_t* crc) {
  const zip_int64_t count = zip_get_num_entries(archive, 0);
  for (zip_int64_t i = 0; i < count; i++) {
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(archive, (zip_uint64_t)i, 0, &st) != 0) continue;
    if (!(st.valid & ZIP_STAT_NAME) || !st.name || !zip_name_matches(st.name, name)) continue;
    if (size) *size = (st.valid & ZIP_STAT_SIZE) ? st.size : 0;
    if (crc) *crc = (st.valid & ZIP_STAT_CRC) ? st.crc : 0;
    return i;
  }
  return -1;
}

static void set_reason(char* reason, size_t reason_size, const char* text) {
  if (reason && reason_size) std::snprintf(reason, reason_size, "%s", text);
}

uint8_t* zip_extract_member(zip_t* archive, const char* name, size_t* size, char* reason,
                            size_t reason_size) {
  uint64_t length = 0;
  const int64_t index = zip_find_member(archive, name, &length, nullptr);
  if (index < 0) {
    set_reason(reason, reason_size, "not in the archive");
    return nullptr;
  }
  if (length > SIZE_MAX - 1) {
    set_reason(reason, reason_size, "too large");
    return nullptr;
  }
  zip_file_t* file = zip_fopen_index(archive, (zip_uint64_t)index, 0);
  if (!file) {  // an unknown compression method or encryption, a damaged local header
    set_reason(reason, reason_size, zip_strerror(archive));
    return nullptr;
  }
  // One spare byte so the final read reaches the end of the member, where libzip checks the
  // CRC-32; a read that ends early (a member shorter than its directory entry) keeps the bytes
  // that arrived and leaves the length check to the caller.
  uint8_t* data = (uint8_t*)std::malloc((size_t)length + 1);
  size_t got = 0;
  const char* failure = data ? nullptr : "out of memory";
  while (!failure) {
    const zip_int64_t n = zip_fread(file, data + got, length + 1 - got);
    if (n < 0) failure = zip_file_strerror(file);
    if (n <= 0) break;
    got += (size_t)n;
    if (got > length) failure = "longer than its directory entry";
  }
  if (failure) {
    set_reason(reason, reason_size, failure);  // before the close frees libzip's text
    std::free(data);
    data = nullptr;
  }
  zip_fclose(file);
  if (data) *size = got;
  return data;
}

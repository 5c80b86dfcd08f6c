// The line being edited: its bytes, cut into clusters (what the cursor moves over and an erase
// removes: one character and the combining marks and zero-width characters after it), and the
// cursor, which stands before a cluster or at the line's end. The clusters always are what the
// bytes are; a change finds again only those around it, so that typing at the end of a long line
// costs no more than typing at the end of a short one. The line knows nothing of the screen: it
// tells the echo which clusters changed (TakeChanged).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "characters.h"

namespace line_editor {

class Line {
 public:
  struct Cluster {
    std::size_t offset;  // in text()
    Look look;           // of its first character
    std::uint8_t base;   // the bytes of its first character
  };
  // No cluster changed.
  static constexpr std::size_t kUnchanged = static_cast<std::size_t>(-1);

  explicit Line(Charset charset) : charset_(charset) {}

  Charset charset() const { return charset_; }
  const std::string& text() const { return text_; }
  const std::vector<Cluster>& clusters() const { return clusters_; }
  std::size_t size() const { return clusters_.size(); }  // in clusters
  bool empty() const { return clusters_.empty(); }

  // The cluster the cursor is on; size() at the line's end.
  std::size_t cursor() const { return cursor_; }
  void set_cursor(std::size_t cluster) { cursor_ = cluster; }

  // The byte offset of cluster `cluster`; the text's size for size().
  std::size_t Offset(std::size_t cluster) const {
    return cluster < clusters_.size() ? clusters_[cluster].offset : text_.size();
  }
  // The bytes of cluster `cluster`, its marks with it.
  std::size_t ClusterSize(std::size_t cluster) const {
    return Offset(cluster + 1) - Offset(cluster);
  }

  // Inserts the `size` bytes at `bytes` at the cursor, which stays after them.
  void Insert(const char* bytes, std::size_t size);
  // Removes the clusters [first, last); the cursor stays after what it was after.
  void Erase(std::size_t first, std::size_t last);
  // The line becomes `text`, the cursor at its end.
  void SetText(const std::string& text);
  // Hands the text over and leaves the line empty, nothing to draw.
  std::string Take();

  // The start of the word before the cursor and the end of the word after it, over the blanks
  // (spaces and tabs) on the way.
  std::size_t WordStart() const;
  std::size_t WordEnd() const;

  // The first cluster that changed (or moved) since the last call, kUnchanged if none: every
  // cluster before it is what it was then, at the same index.
  std::size_t TakeChanged() {
    const std::size_t changed = changed_;
    changed_ = kUnchanged;
    return changed;
  }

 private:
  std::size_t ClusterAt(std::size_t offset) const;
  void Replace(std::size_t at, std::size_t removed, const char* bytes, std::size_t size);
  void Resplit(std::size_t at, std::size_t removed, std::size_t added);
  bool IsBlank(std::size_t cluster) const;

  Charset charset_;
  std::string text_;
  std::vector<Cluster> clusters_;
  std::vector<Cluster> found_;  // Resplit's, kept so that a key typed allocates nothing
  std::size_t cursor_ = 0;
  std::size_t changed_ = kUnchanged;
};

}  // namespace line_editor

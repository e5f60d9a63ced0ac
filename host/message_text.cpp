/*
 * Formats numbers and user-given text for messages.
 */
#include "host/message_text.h"

#include "runtime/core/log.h"

std::string grouped(int64_t n) {
  // Negating as unsigned keeps the lowest int64_t defined.
  uint64_t left = n < 0 ? 0 - uint64_t(n) : uint64_t(n);
  std::string text;
  // Digits come out last first; zero still yields one.
  for (int digits = 0; left > 0 || digits == 0; left /= 10, ++digits) {
    if (digits > 0 && digits % 3 == 0) text += ',';
    text += char('0' + left % 10);
  }
  if (n < 0) text += '-';
  return std::string(text.rbegin(), text.rend());
}

std::string shown(const std::string& text, size_t most) {
  if (text.size() <= most) return escape_text(text);
  return escape_text(text.data(), most) + "...";
}

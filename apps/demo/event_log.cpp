// The view keeps the latest lines only (a filled list raises thousands of moves); standard output
// keeps them all.
#include "apps/demo/event_log.h"

#include <cstdio>

namespace demo {
namespace {

// The limit applies to the view alone. With 2000 lines held, the next Add brings the count to
// 2001, drops the oldest line and returns it to 2000.
constexpr int kLinesKept = 2000;

}  // namespace

EventLog::EventLog() {
  GtkWidget* view = gtk_text_view_new();
  gtk_text_view_set_editable(GTK_TEXT_VIEW(view), FALSE);
  gtk_text_view_set_cursor_visible(GTK_TEXT_VIEW(view), FALSE);
  gtk_text_view_set_wrap_mode(GTK_TEXT_VIEW(view), GTK_WRAP_WORD_CHAR);
  // The buffer belongs to the view, and no reference is taken here, so the pointer is good only
  // while the view exists.
  buffer_ = gtk_text_view_get_buffer(GTK_TEXT_VIEW(view));
  scroller_ = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scroller_), GTK_POLICY_AUTOMATIC,
                                 GTK_POLICY_AUTOMATIC);
  gtk_scrolled_window_set_min_content_height(GTK_SCROLLED_WINDOW(scroller_), 120);
  gtk_container_add(GTK_CONTAINER(scroller_), view);
}

void EventLog::Add(const std::string& line) {
  std::fprintf(stdout, "%s\n", line.c_str());
  std::fflush(stdout);
  GtkTextIter end;
  gtk_text_buffer_get_end_iter(buffer_, &end);
  gtk_text_buffer_insert(buffer_, &end, (line + "\n").c_str(), -1);
  if (++lines_ > kLinesKept) {
    GtkTextIter start, second;
    gtk_text_buffer_get_start_iter(buffer_, &start);
    gtk_text_buffer_get_iter_at_line(buffer_, &second, 1);
    gtk_text_buffer_delete(buffer_, &start, &second);
    --lines_;
  }
  GtkTextView* view = GTK_TEXT_VIEW(gtk_bin_get_child(GTK_BIN(scroller_)));
  // Changing the buffer invalidates iterators, so the end is fetched again after the possible
  // deletion.
  gtk_text_buffer_get_end_iter(buffer_, &end);
  GtkTextMark* mark = gtk_text_buffer_get_insert(buffer_);
  // Moving the cursor to the end gives the scroll a mark to follow, which keeps the newest line in
  // view.
  gtk_text_buffer_place_cursor(buffer_, &end);
  gtk_text_view_scroll_mark_onscreen(view, mark);
}

void EventLog::Clear() {
  gtk_text_buffer_set_text(buffer_, "", -1);
  // The count must restart with the emptied buffer, or Add would begin trimming too early.
  lines_ = 0;
}

}  // namespace demo

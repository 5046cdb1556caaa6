// The scripted events of a test run, read from the file named by
// MIRVO_WEBVIEW2_DOUBLE_SCRIPT, one command per line:
//   input             a real input of the user (a click into a frame) that
//                     starts nothing by itself
//   navigate URI      a top-level navigation the user starts (an input, then
//                     a click on a link)
//   navigate_on_activation URI
//                     a top-level navigation that the runtime marks the
//                     user's, started by a script while the last input's
//                     activation lasts: no new input
//   navigate_from_script URI
//                     the same, started by a script without the user's input
//   redirect URI      a server redirect of the current navigation (the
//                     runtime does not mark the hop as the user's)
//   message TEXT      a web message from the current document (the rest of the line)
//   message_from SOURCE TEXT
//                     a web message whose Source is SOURCE, whatever the
//                     current document is
//   new_window URI    a request for a new window that the user started (an
//                     input: a middle click, a target="_blank" link in a frame)
//   new_window_on_activation URI
//                     the same, by a script on the last input's activation
//   new_window_from_script URI
//                     the same, asked for by a script (window.open)
//   resource URI      a request the page makes
//   title TEXT        the document's title becomes TEXT
//   key VK [ctrl] [shift] [alt]
//                     a key goes down in the web view with those modifiers
//                     held; the controller offers it to the host
//   permission KIND URI
//                     a document at URI asks for the permission KIND (a
//                     COREWEBVIEW2_PERMISSION_KIND number, 4: notifications)
//   notification ORIGIN TITLE|BODY
//                     a page of ORIGIN shows a notification
//   silent_notification ORIGIN TITLE|BODY
//                     the same with {silent: true}
//   close_notification
//                     the page closes its last notification
//   frame_navigate URI
//                     a child frame navigates to URI and shows a document
//   frame_download URI
//                     a child frame navigates to URI, whose answer is a file:
//                     the download starts before the navigation ends
//   frame_download_after_completion URI
//                     the same, reported after the navigation's end
//   download URI      a download that no navigation announced (a link with a
//                     download attribute, the context menu's "save as")
//   context_menu      the user opens the context menu
//   external_launch ORIGIN URI
//                     a document of ORIGIN asks, on a user gesture, for URI of
//                     a scheme registered with the system (a top-level
//                     navigation to such a scheme that the host lets go on
//                     asks for it by itself, from the current document)
//   external_launch_from_script ORIGIN URI
//                     the same, without a gesture
//   browser_exit      the browser process ends; playback waits for the host to
//                     create a new web view and navigate it
//   render_exit       the renderer ends
//   render_unresponsive
//                     the renderer stopped answering (the runtime repeats this
//                     every few seconds while a page hangs)
//   fail_navigations N STATUS
//                     the next N navigations end without a document, with
//                     that COREWEBVIEW2_WEB_ERROR_STATUS number
//   answer_navigations N CODE
//                     the next N navigations get a page with that HTTP status
//   stall_navigations N
//                     the next N navigations never end
//   browser_exit_delay MS
//                     the exit that follows a closed controller comes MS
//                     milliseconds later
// The four commands above, at the head of the script, apply to the host's
// first navigation already.
//   fail_environments N [then_quit]
//                     the next N environment creations fail; with then_quit,
//                     WM_QUIT follows one second after the last of them
//   exit_while_adding_scripts
//                     the next web view's browser exits while the host is
//                     still adding its scripts (inside its start-up)
//   keep_browser_after_close
//                     closing a controller no longer ends its browser process,
//                     so no exit event follows it
//   wait MS           plays the next command MS milliseconds later
//   quit_after MS     posts WM_QUIT MS milliseconds later, whatever playback
//                     is waiting for then
//   quit              posts WM_QUIT to the UI thread
//   continue_from PATH  waits until the file PATH exists, then plays its
//                     commands; a test writes it after reading the log (for
//                     example the page bridge's key from the logged scripts)
// Each time playback runs out of commands it logs "script_end".
// Blank lines and lines starting with '#' are skipped.
#pragma once

#include "double_web_view.hpp"

namespace mirvo::webview2::double_runtime {

// Reads the script once and arms the faults at its head. Called as the host
// asks for its first navigation, so that they hold even when the host closes
// the web view before that navigation has played.
void load_script_once();

// The host navigated `web_view` (the initial load, or the load after a new
// web view replaced one whose browser exited): playback goes on with it.
void on_host_navigated(WebView* web_view);

}  // namespace mirvo::webview2::double_runtime

"""Names and values that more than one Wine test relies on, kept in one place."""

# The shipped service address, and the page marker and browser arguments the
# program hands the runtime for it.
SERVICE = "https://mirvo.tovrel.ru/#chat"
MARKER = "window.__MIRVO_DESKTOP__ = Object.freeze({ platform: 'windows', version: '1.0.0' });"
ARGUMENTS = ("--disable-features=msWebOOUI,msPdfOOUI,msSmartScreenProtection "
             "--autoplay-policy=no-user-gesture-required")

# Names that the program derives from its identifier.
IDENTIFIER = "ru.tovrel.mirvo"
MUTEX = IDENTIFIER + "-sim"
LISTENER_CLASS = IDENTIFIER + "-sic"
LISTENER_TITLE = IDENTIFIER + "-siw"
MAIN_WINDOW_CLASS = IDENTIFIER + "-window"
TRAY_CLASS = IDENTIFIER + "-tray"

WM_CLOSE = 0x0010
WM_COMMAND = 0x0111
WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK = 0x0201, 0x0202, 0x0203
WM_RBUTTONDOWN, WM_RBUTTONUP = 0x0204, 0x0205
WM_KEYDOWN = 0x0100
VK_RETURN, VK_ESCAPE, VK_DOWN = 0x0D, 0x1B, 0x28
POPUP_MENU_CLASS = "#32768"
WM_MBUTTONDOWN, WM_MBUTTONUP = 0x0207, 0x0208
TRAY_CALLBACK = 0x8001  # WM_APP + 1
# The notification area's keyboard messages at version 4.
WM_CONTEXTMENU = 0x007B
NIN_SELECT, NIN_KEYSELECT = 0x0400, 0x0401
NIM_SETVERSION, NOTIFYICON_VERSION_4 = 4, 4
# Menu command ids follow the items' creation order: open, autostart, quit.
COMMAND_OPEN, COMMAND_AUTOSTART, COMMAND_QUIT = 1, 2, 3

# The runtime's stable channel, under which webview2/install.sh registers the double.
STABLE_CHANNEL = "{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}"
RUNTIME_KEY = r"HKCU\Software\Microsoft\EdgeUpdate\ClientState" + "\\" + STABLE_CHANNEL

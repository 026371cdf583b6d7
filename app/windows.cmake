# SPDX-License-Identifier: MIT
# The shell's small windows (wait, transfer progress, loading) and what they share, with the
# names screen readers announce; paths are relative to app/. The pictures they show come from
# resources/resources.qrc.
set(KEMO_APP_WINDOW_SOURCES
    WaitWnd.cpp
    TransferProgressDlg.cpp
    LoadingWnd.cpp
    TextShortening.cpp
    FrameStrip.cpp
    StripAnimation.cpp
    WindowFont.cpp
    WindowPlacement.cpp
    SizeFormat.cpp
    Accessibility.cpp
)

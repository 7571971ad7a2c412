# The game screen and its windows; the window tests run on the real graphics library, started
# headless as the game starts it, on the widgets' fixture.
target_link_libraries(${target} PRIVATE kvui)

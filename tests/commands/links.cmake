# The sailing tests also run on the chart fixture's navigation set, which the demo worlds'
# builder puts into the sea router.
target_link_libraries(${target} PRIVATE kvdemo)

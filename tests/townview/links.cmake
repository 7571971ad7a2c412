# The town view's battle, harbour and siege objects live in the UI library; the tests drive them
# through recording fakes of the town view.
target_link_libraries(${target} PRIVATE kvui)

# The town view's battle, harbour and siege objects live in the UI library.
target_link_libraries(${target} PRIVATE kvui)

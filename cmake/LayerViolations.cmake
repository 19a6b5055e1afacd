# The known breaches of the layers (cmake/Layers.cmake), being taken out of the code. This list
# only shrinks: nothing is added to it. The test "layers" fails when a line here no longer
# happens, so the line leaves with the breach it names.

# A library that names in its DEPENDS a library defined after it: "<library> -> <library>".
set(LAYER_FORWARD_DEPENDS
)

# A source that includes a header of a library its own library does not use:
# "<source> -> <header>", both as paths from the source folder.
set(LAYER_UPWARD_INCLUDES
)
